// Build-time settings. Each can be overridden with a VITE_* variable when building; nothing here
// is read at run time. The defaults point at the local service on loopback.

function setting(value: string | undefined, fallback: string): string {
  return value === undefined || value === "" ? fallback : value;
}

const env = import.meta.env;

export const config = {
  /** Base of every service request; ends in "/api". */
  apiBaseUrl: setting(env.VITE_API_BASE_URL, "http://127.0.0.1:8787/api"),
  push: {
    host: setting(env.VITE_PUSH_HOST, "127.0.0.1"),
    port: Number(setting(env.VITE_PUSH_PORT, "8787")),
    useTls: setting(env.VITE_PUSH_TLS, "false") === "true",
    appKey: setting(
      env.VITE_PUSH_APP_KEY,
      "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi",
    ),
  },
  termsUrl: setting(env.VITE_TERMS_URL, "https://vorn.app/termos"),
  helpUrl: setting(env.VITE_HELP_URL, "https://vorn.app/ajuda"),
  /** Measurement id of the page-view report; empty turns the report off. */
  analyticsId: env.VITE_ANALYTICS_ID ?? "",
  /** Where the page-view report is sent when an id is set. */
  analyticsEndpoint: setting(
    env.VITE_ANALYTICS_ENDPOINT,
    "https://www.google-analytics.com/g/collect",
  ),
} as const;
