import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { reportPageView } from "./core/analytics";
import { AppProviders } from "./core/AppProviders";
import { initI18n } from "./core/i18n/i18n";
import { log } from "./core/logging";
import { AppRoutes } from "./core/routes/AppRoutes";
import "./core/shell/app.css";

void initI18n();
void import("./core/native/installId").then((m) => m.warmInstallId());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppProviders>
      <AppRoutes />
    </AppProviders>
  </StrictMode>,
);

// The answer only matters to the notification centre; here it is just noted.
if (typeof Notification !== "undefined" && Notification.permission === "default") {
  Notification.requestPermission()
    .then((permission) => log("info", `[startup] notification permission: ${permission}`))
    .catch(() => log("info", "[startup] notification permission unavailable"));
} else if (typeof Notification !== "undefined") {
  log("info", `[startup] notification permission: ${Notification.permission}`);
}

reportPageView();
