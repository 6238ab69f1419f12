// The update banner above every page: shown inside the host while a downloaded update waits for
// the user ("ready"), is being applied ("installing"), or cannot be installed by this
// installation itself ("manual").
import { isInsideHost } from "../native/bridge";
import type { DesktopUpdate } from "./useDesktopUpdate";
import "./update.css";

type BannerProps = Pick<DesktopUpdate, "status" | "version" | "isCritical" | "apply"> & {
  insideHost?: boolean;
};

export function UpdateBanner({
  status,
  version,
  isCritical,
  apply,
  insideHost = isInsideHost(),
}: BannerProps) {
  if (!insideHost || (status !== "ready" && status !== "installing" && status !== "manual")) {
    return null;
  }
  if (status === "manual") {
    return (
      <div className="update-banner update-banner--ready" role="status" aria-live="polite">
        <span>{`Nova versão ${version ?? ""} disponível. Atualize pelo gerenciador de pacotes.`}</span>
      </div>
    );
  }
  const tone = isCritical ? "critical" : status === "installing" ? "installing" : "ready";
  return (
    <div className={`update-banner update-banner--${tone}`} role="status" aria-live="polite">
      {status === "ready" ? (
        <>
          <svg className="update-banner__icon" viewBox="0 0 24 24" aria-hidden="true">
            <path d="M12 3v12m0 0-5-5m5 5 5-5M5 21h14" />
          </svg>
          <span>{`Nova versão ${version ?? ""} pronta para instalar.`}</span>
          <button type="button" className="update-banner__button" onClick={() => void apply()}>
            Aplicar e reiniciar
          </button>
        </>
      ) : (
        <>
          <span className="update-banner__spinner" aria-hidden="true" />
          {isCritical ? (
            <span>
              <strong>Atualização obrigatória</strong> — aplicando, o app vai reiniciar…
            </span>
          ) : (
            <span>Aplicando atualização, o app vai reiniciar…</span>
          )}
        </>
      )}
    </div>
  );
}
