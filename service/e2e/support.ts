// Helpers of the service's own end-to-end tests: JSON calls against a running service and the
// mail outbox of its data directory.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

export interface Reply {
  status: number;
  body: Record<string, unknown>;
  headers: Headers;
}

export async function call(
  base: string,
  method: string,
  path: string,
  options: { body?: unknown; token?: string; headers?: Record<string, string>; raw?: string } = {},
): Promise<Reply> {
  const headers: Record<string, string> = { ...(options.headers ?? {}) };
  let body: string | undefined;
  if (options.raw !== undefined) {
    body = options.raw;
    headers["Content-Type"] ??= "application/json";
  } else if (options.body !== undefined) {
    body = JSON.stringify(options.body);
    headers["Content-Type"] = "application/json";
  }
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  const res = await fetch(`${base}${path}`, { method, headers, body });
  const text = await res.text();
  let parsed: Record<string, unknown>;
  try {
    parsed = text ? (JSON.parse(text) as Record<string, unknown>) : {};
  } catch {
    parsed = { __text: text };
  }
  return { status: res.status, body: parsed, headers: res.headers };
}

/** The token of the newest mail to `to` that links to `route`, read from the outbox files. */
export function mailedToken(dataDir: string, to: string, route: string): string | undefined {
  const dir = join(dataDir, "outbox");
  const files = readdirSync(dir)
    .filter((f) => f.endsWith(".eml") && !f.startsWith("."))
    .sort();
  let token: string | undefined;
  for (const f of files) {
    const text = readFileSync(join(dir, f), "utf8");
    if (!new RegExp(`^To: ${to.replace(/[.+]/g, "\\$&")}$`, "mi").test(text)) continue;
    const match = new RegExp(`${route}\\?token=([^\\s]+)`).exec(text);
    if (match) token = decodeURIComponent(match[1]);
  }
  return token;
}

export function outboxText(dataDir: string): string {
  const dir = join(dataDir, "outbox");
  return readdirSync(dir)
    .map((f) => readFileSync(join(dir, f), "utf8"))
    .join("\n");
}
