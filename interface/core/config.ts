// Settings of the interface. Most are fixed when building (each can be overridden with a VITE_*
// variable); the defaults point at the local service on loopback. The service's address is the
// one exception: a page the service itself serves over http(s) talks to the origin it came
// from, whatever address the service listens on; the desktop window (its own app:// scheme) uses
// the compiled-in address.

function setting(value: string | undefined, fallback: string): string {
  return value === undefined || value === "" ? fallback : value;
}

const env = import.meta.env;

export interface PushEndpoint {
  host: string;
  port: number;
  useTls: boolean;
}

export interface ServiceEndpoints {
  /** Base of every service request; ends in "/api". */
  apiBaseUrl: string;
  push: PushEndpoint;
}

/** The compiled-in endpoints, or those of the page's own origin when it was served over http(s). */
export function serviceEndpoints(
  page: Pick<Location, "protocol" | "hostname" | "port" | "origin"> | null,
  compiled: ServiceEndpoints,
): ServiceEndpoints {
  if (!page || (page.protocol !== "http:" && page.protocol !== "https:")) return compiled;
  const useTls = page.protocol === "https:";
  return {
    apiBaseUrl: `${page.origin}/api`,
    push: { host: page.hostname, port: Number(page.port) || (useTls ? 443 : 80), useTls },
  };
}

const compiledEndpoints: ServiceEndpoints = {
  apiBaseUrl: setting(env.VITE_API_BASE_URL, "http://127.0.0.1:8787/api"),
  push: {
    host: setting(env.VITE_PUSH_HOST, "127.0.0.1"),
    port: Number(setting(env.VITE_PUSH_PORT, "8787")),
    useTls: setting(env.VITE_PUSH_TLS, "false") === "true",
  },
};

const endpoints = serviceEndpoints(
  typeof window === "undefined" ? null : window.location,
  compiledEndpoints,
);

export const config = {
  apiBaseUrl: endpoints.apiBaseUrl,
  push: {
    ...endpoints.push,
    appKey: setting(
      env.VITE_PUSH_APP_KEY,
      "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi",
    ),
  },
  /** Public base address of stored field files: a file's link is this followed by its `path`. */
  fileStorageUrl: setting(env.VITE_FILE_STORAGE_URL, `${endpoints.apiBaseUrl}/inputs/files/`),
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
