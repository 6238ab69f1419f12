// Language holder: keeps the interface in step with the language the service stores for the
// signed-in user, and offers the ways of switching that feature pages use. While the user's
// language is first being read (and switched to), the loading screen covers the pages, so they
// never show in the previous language after sign-in.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { useEnterpriseContext } from "../organisation/EnterpriseProvider";
import { languageKeys } from "../query/keys";
import { useAuth } from "../session/AuthProvider";
import { LoadingScreen } from "../shell/LoadingScreen";
import { notify } from "../shell/toast";
import { describe, log } from "../logging";
import { changeInterfaceLanguage } from "./i18n";
import { DEFAULT_LANGUAGE, languageForRequests, type Language } from "./languages";
import { langQueryEnabled, langQueryOptions, saveUserLanguage } from "./userLanguage";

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

export function LanguageProvider({ children }: { children: ReactNode }) {
  const { isAuthenticated } = useAuth();
  const { pathname } = useLocation();
  // Outside the loading screen's boundary, so it must not wait for the table.
  const { i18n } = useTranslation(undefined, { useSuspense: false });
  const queryClient = useQueryClient();
  // The holder's loading flag also covers a route naming another organisation than the loaded one.
  const { isEnterpriseLoading } = useEnterpriseContext();
  const enabled = langQueryEnabled({
    signedIn: isAuthenticated,
    pathname,
    organisationLoaded: !isEnterpriseLoading,
  });
  const { data, dataUpdatedAt, isPending } = useQuery(langQueryOptions(enabled));
  const current = languageForRequests(i18n.language);
  // The first read of this session, and the switch to what it answered, are still under way.
  const settling = enabled && (isPending || (data !== null && data !== undefined && data !== current));

  // Every successful read with a language switches to it; an empty or failed read keeps ours.
  useEffect(() => {
    if (data && data !== languageForRequests(i18n.language)) {
      void changeInterfaceLanguage(data);
    }
  }, [data, dataUpdatedAt, i18n]);

  const switchUserLanguage = useCallback(
    async (lng: Language) => {
      await changeInterfaceLanguage(lng);
      queryClient.setQueryData(languageKeys.user, lng);
      try {
        await saveUserLanguage(lng);
      } catch (failure) {
        log("info", `[language] the service did not store the language: ${describe(failure)}`);
      }
      await queryClient.invalidateQueries({ queryKey: languageKeys.user });
    },
    [queryClient],
  );

  const saveLanguagePreference = useCallback(
    async (lng: Language) => {
      await saveUserLanguage(lng);
      await changeInterfaceLanguage(lng);
      // Read after the switch, so the confirmation is in the new language.
      notify.success(i18n.t("language_changed_successfully"));
      await queryClient.invalidateQueries({ queryKey: languageKeys.user });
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
  return (
    <LanguageContext.Provider value={value}>
      {children}
      {settling && <LoadingScreen />}
    </LanguageContext.Provider>
  );
}

export function useLanguage(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (!value) throw new Error("useLanguage outside LanguageProvider");
  return value;
}
