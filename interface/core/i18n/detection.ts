// Which language the interface starts in, before anything is known about the user.
import { readText } from "../storage";
import {
  DEFAULT_LANGUAGE,
  LANGUAGE_STORAGE_KEY,
  supportedLanguage,
  type Language,
} from "./languages";

/** Where a language may come from at start, in the order they are tried. */
export interface DetectionSources {
  stored: string | null;
  cookie: string | null;
  documentLang: string | null;
  pathname: string;
  hostname: string;
}

/** The first supported value of: stored choice, cookie, document, first path segment, first host label. */
export function detectLanguage(sources: DetectionSources): Language {
  const candidates = [
    sources.stored,
    sources.cookie,
    sources.documentLang,
    sources.pathname.split("/").find((segment) => segment !== "") ?? null,
    sources.hostname.split(".")[0] ?? null,
  ];
  for (const candidate of candidates) {
    const lng = supportedLanguage(candidate);
    if (lng) return lng;
  }
  return DEFAULT_LANGUAGE;
}

export function cookieValue(cookies: string, name: string): string | null {
  for (const part of cookies.split(";")) {
    const eq = part.indexOf("=");
    if (eq < 0 || part.slice(0, eq).trim() !== name) continue;
    try {
      return decodeURIComponent(part.slice(eq + 1).trim());
    } catch {
      return null;
    }
  }
  return null;
}

export function readDetectionSources(): DetectionSources {
  return {
    stored: readText("local", LANGUAGE_STORAGE_KEY),
    cookie: cookieValue(document.cookie, LANGUAGE_STORAGE_KEY),
    documentLang: document.documentElement.lang || null,
    pathname: window.location.pathname,
    hostname: window.location.hostname,
  };
}
