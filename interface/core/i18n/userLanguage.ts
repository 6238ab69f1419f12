// The user's language as stored on the service: its requests, its cache entry and the rule of
// when it is read.
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import { languageKeys } from "../query/keys";
import { supportedLanguage, type Language } from "./languages";

/** A read stays fresh this long. */
export const LANG_FRESH_MS = 5 * 60_000;
/** While the window is visible the language is read again this often. */
export const LANG_REREAD_MS = 240_000;

/** The service's language for the user, or null when it has none or an unsupported one. */
export async function fetchUserLanguage(): Promise<Language | null> {
  const reply = await bodyOf(api.get<{ message?: unknown }>("/user-language"));
  return typeof reply?.message === "string" ? supportedLanguage(reply.message) : null;
}

export function saveUserLanguage(language: Language): Promise<unknown> {
  return bodyOf(api.post("/user-language", { language }));
}

/** True when the path names an organisation ("/c/<segment>"). */
export function pathHasOrganisation(pathname: string): boolean {
  return /^\/c\/[^/]+/.test(pathname);
}

/**
 * Read only for a signed-in user, and inside an organisation only once that organisation has
 * loaded, so the read carries the right scope.
 */
export function langQueryEnabled(state: {
  signedIn: boolean;
  pathname: string;
  organisationLoaded: boolean;
}): boolean {
  return state.signedIn && (!pathHasOrganisation(state.pathname) || state.organisationLoaded);
}

/** Options of the "lang" query; `enabled` comes from `langQueryEnabled`. */
export function langQueryOptions(enabled: boolean) {
  return {
    queryKey: languageKeys.user,
    queryFn: fetchUserLanguage,
    enabled,
    staleTime: LANG_FRESH_MS,
    refetchInterval: LANG_REREAD_MS,
    // Hidden windows never re-read; the interval resumes when the window shows again.
    refetchIntervalInBackground: false,
    refetchOnWindowFocus: false,
    // Any failure keeps the current language; there is nothing to show or retry for.
    retry: false,
  } as const;
}
