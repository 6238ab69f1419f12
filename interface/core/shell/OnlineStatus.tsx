// Online status of the window. It drives the Query cache (reads wait while offline), covers the
// page while the network is down and says so when it comes back.
import { onlineManager } from "@tanstack/react-query";
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { notify } from "./toast";

const OnlineContext = createContext<{ isOnline: boolean }>({ isOnline: true });

export function OnlineStatusProvider({ children }: { children: ReactNode }) {
  const [isOnline, setIsOnline] = useState(() => navigator.onLine);

  useEffect(() => {
    // The cache listens through this holder only, so both always agree.
    onlineManager.setEventListener((setOnline) => {
      const up = () => {
        setOnline(true);
        setIsOnline(true);
        notify.success("Você está online novamente!", {
          description: "Sua conexão foi restaurada.",
        });
      };
      const down = () => {
        setOnline(false);
        setIsOnline(false);
      };
      window.addEventListener("online", up);
      window.addEventListener("offline", down);
      setOnline(navigator.onLine);
      return () => {
        window.removeEventListener("online", up);
        window.removeEventListener("offline", down);
      };
    });
  }, []);

  return (
    <OnlineContext.Provider value={{ isOnline }}>
      {children}
      {!isOnline && <OfflineOverlay />}
    </OnlineContext.Provider>
  );
}

export function useOnlineStatus() {
  return useContext(OnlineContext);
}

function OfflineOverlay() {
  // Outside the lazy-code boundary: never wait for the tables, the fallbacks stand in.
  const { t } = useTranslation(undefined, { useSuspense: false });
  return (
    <div
      className="offline-overlay"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="offline-title"
    >
      <div className="offline-card">
        <h2 id="offline-title">{t("connection_lost", "Conexão Perdida")}</h2>
        <p>
          {t(
            "connection_lost_description",
            "Parece que você está offline. Verifique sua conexão com a internet e tente novamente.",
          )}
        </p>
        <button type="button" className="button primary" onClick={() => window.location.reload()}>
          {t("try_again", "Tentar Novamente")}
        </button>
      </div>
    </div>
  );
}
