// How the release table shows its values.
import type { ReleaseAsset, ReleaseStatus } from "./adminApi";

export const STATUS_LABELS: Record<ReleaseStatus, string> = {
  draft: "Rascunho",
  published: "Publicada",
  archived: "Arquivada",
};

const PLATFORM_LABELS: Record<string, string> = {
  "darwin-aarch64": "macOS (Apple Silicon)",
  "darwin-x86_64": "macOS (Intel)",
  "linux-x86_64": "Linux (x86_64)",
  "windows-x86_64": "Windows (x86_64)",
};

export function platformLabel(target: string): string {
  return PLATFORM_LABELS[target] ?? target;
}

export function platformFamily(target: string): "darwin" | "linux" | "other" {
  if (target.startsWith("darwin")) return "darwin";
  if (target.startsWith("linux")) return "linux";
  return "other";
}

/** "15/12/2026 04:52" in local time, "—" when empty or unreadable. */
export function formatDateTime(value: string | null | undefined): string {
  if (!value) return "—";
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return "—";
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(date.getDate())}/${two(date.getMonth() + 1)}/${date.getFullYear()} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** Megabytes with one decimal, "—" when 0 or absent. */
export function formatSize(bytes: number | null | undefined): string {
  if (!bytes) return "—";
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** Assets by target, installers first within a target. */
export function sortAssets(assets: ReleaseAsset[]): ReleaseAsset[] {
  return [...assets].sort((a, b) => {
    if (a.target !== b.target) return a.target < b.target ? -1 : 1;
    const ai = a.kind === "installer" ? 0 : 1;
    const bi = b.kind === "installer" ? 0 : 1;
    return ai - bi;
  });
}
