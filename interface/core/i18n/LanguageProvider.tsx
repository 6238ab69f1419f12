// Language holder: keeps the interface in step with the language the service stores for the
// signed-in user, and offers the ways of switching that feature pages use.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { useOptionalEnterpriseContext } from "../../org/enterprise/EnterpriseProvider";
import { useAuth } from "../session/AuthProvider";
import { notify } from "../shell/toast";
import { readObject } from "../storage";
import { describe, log } from "../logging";
import { changeInterfaceLanguage } from "./i18n";
import { DEFAULT_LANGUAGE, languageForRequests, type Language } from "./languages";
import {
  LANG_QUERY_KEY,
  langQueryEnabled,
  langQueryOptions,
  saveUserLanguage,
} from "./userLanguage";

export interface LanguageContextValue {
  /** The service's language for the user; Portuguese while unknown. */
  langUser: Language;
  /** The interface's current language. */
  current: Language;
  /** Sidebar and onboarding: switch now, then tell the service; its failure is ignored. */
  switchUserLanguage: (lng: Language) => Promise<void>;
  /** Profile page: the service first; only on success does the interface switch. Throws on failure. */
  saveLanguagePreference: (lng: Language) => Promise<void>;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

/** Without the organisation holder (tests, pages outside it) the stored selection stands in. */
function storedOrganisationMatches(pathname: string): boolean {
  const routeUuid = /^\/c\/([^/]+)/.exec(pathname)?.[1];
  const stored = readObject<{ uuid?: string }>("session", "selectedEnterprise");
  return routeUuid !== undefined && stored?.uuid === routeUuid;
}

export function LanguageProvider({ children }: { children: ReactNode }) {
  const { isAuthenticated } = useAuth();
  const { pathname } = useLocation();
  // Outside the loading screen's boundary, so it must not wait for the table.
  const { i18n } = useTranslation(undefined, { useSuspense: false });
  const queryClient = useQueryClient();
  // The holder's loading flag also covers a route naming another organisation than the loaded one.
  const organisation = useOptionalEnterpriseContext();
  const enabled = langQueryEnabled({
    signedIn: isAuthenticated,
    pathname,
    organisationLoaded: organisation
      ? !organisation.isEnterpriseLoading
      : storedOrganisationMatches(pathname),
  });
  const { data, dataUpdatedAt } = useQuery(langQueryOptions(enabled));
  const current = languageForRequests(i18n.language);

  // Every successful read with a language switches to it; an empty or failed read keeps ours.
  useEffect(() => {
    if (data && data !== languageForRequests(i18n.language)) {
      void changeInterfaceLanguage(data);
    }
  }, [data, dataUpdatedAt, i18n]);

  const switchUserLanguage = useCallback(
    async (lng: Language) => {
      await changeInterfaceLanguage(lng);
      queryClient.setQueryData(LANG_QUERY_KEY, lng);
      try {
        await saveUserLanguage(lng);
      } catch (failure) {
        log("info", `[language] the service did not store the language: ${describe(failure)}`);
      }
      await queryClient.invalidateQueries({ queryKey: LANG_QUERY_KEY });
    },
    [queryClient],
  );

  const saveLanguagePreference = useCallback(
    async (lng: Language) => {
      await saveUserLanguage(lng);
      await changeInterfaceLanguage(lng);
      // Read after the switch, so the confirmation is in the new language.
      notify.success(i18n.t("language_changed_successfully"));
      await queryClient.invalidateQueries({ queryKey: LANG_QUERY_KEY });
    },
    [queryClient, i18n],
  );

  const value = useMemo<LanguageContextValue>(
    () => ({
      langUser: data ?? DEFAULT_LANGUAGE,
      current,
      switchUserLanguage,
      saveLanguagePreference,
    }),
    [data, current, switchUserLanguage, saveLanguagePreference],
  );
  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (!value) throw new Error("useLanguage outside LanguageProvider");
  return value;
}
