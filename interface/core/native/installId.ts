// The installation's identifier, kept by the host's store in "vorn-app.json" as `install_id`.
// It tells installations apart towards the update endpoint; it does not identify the user.
import { invoke, isInsideHost } from "./bridge";

const STORE_FILE = "vorn-app.json";
const KEY = "install_id";

let pending: Promise<string> | null = null;

function randomUuid(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

async function readOrCreate(): Promise<string> {
  try {
    const rid = await invoke<number>("plugin:store|load", {
      path: STORE_FILE,
      options: { autoSave: true },
    });
    const [value, exists] = await invoke<[unknown, boolean]>("plugin:store|get", { rid, key: KEY });
    if (exists && typeof value === "string" && value !== "") {
      console.log("[installId] reusando id persistido");
      return value;
    }
    const id = randomUuid();
    await invoke("plugin:store|set", { rid, key: KEY, value: id });
    await invoke("plugin:store|save", { rid });
    console.log("[installId] novo id gerado e persistido");
    return id;
  } catch (error) {
    // Not stored: the next start tries the store again.
    console.error("[installId] plugin-store falhou, usando id em memoria", error);
    return randomUuid();
  }
}

/** The install id; the first call's result (even an in-memory fallback) serves the whole page. */
export function getInstallId(): Promise<string> {
  pending ??= readOrCreate();
  return pending;
}

/** Starts reading the install id early, inside the host only (a browser has no store). */
export function warmInstallId(): void {
  if (isInsideHost()) void getInstallId();
}
