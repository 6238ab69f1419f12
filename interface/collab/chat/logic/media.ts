// Media of messages and files: address, kind, extension, size text and badge colour family.
import type { Media } from "../api/types";

export { formatSize } from "../../../core/shell/fileSize";

export type MediaKind = "image" | "video" | "audio" | "file";

export const MAX_FILE_BYTES = 50 * 1024 * 1024;

export function mediaUrl(media: Media): string {
  return media.url || media.path || media.full_url || media.file || "";
}

export function mediaKind(type: string | null | undefined): MediaKind {
  const head = (type ?? "").split("/")[0];
  return head === "image" || head === "video" || head === "audio" ? head : "file";
}

/** The extension, ".tar.gz" counting as one; "" without one. */
export function extensionOf(name: string): string {
  const lower = name.toLowerCase();
  if (lower.endsWith(".tar.gz")) return "tar.gz";
  const dot = lower.lastIndexOf(".");
  return dot > 0 && dot < lower.length - 1 ? lower.slice(dot + 1) : "";
}

const FAMILIES: Array<[string, readonly string[]]> = [
  ["vermelho", ["pdf"]],
  ["azul", ["doc", "docx", "odt", "rtf", "epub"]],
  ["verde", ["xls", "xlsx", "csv", "ods"]],
  ["laranja", ["ppt", "pptx"]],
  ["ambar", ["zip", "rar", "7z", "tar.gz", "tar", "gz"]],
  ["slate", ["txt", "md"]],
  ["indigo", ["json", "yaml", "yml", "xml", "dockerfile"]],
  ["cau", ["tsx", "ts", "jsx", "css", "scss", "html"]],
  ["verde-agua", ["py", "sql", "sh", "bas"]],
  ["violeta", ["fig", "psd", "ai", "svg"]],
  ["lima", ["apk", "deb", "dmg", "exe"]],
  ["roxo", ["pem", "pub", "crt", "key"]],
  ["rosa", ["ttf", "otf", "woff", "woff2"]],
];

export function badgeFamily(extension: string): string {
  return FAMILIES.find(([, list]) => list.includes(extension))?.[0] ?? "slate";
}

/** Badge colours: background the family's light accent shade, text its light background. */
const SHADES: Record<string, { background: string; text: string }> = {
  vermelho: { background: "#e5484d", text: "#fff7f7" },
  azul: { background: "#0090ff", text: "#fbfdff" },
  verde: { background: "#30a46c", text: "#fbfefc" },
  laranja: { background: "#f76b15", text: "#fefcfb" },
  ambar: { background: "#ffc53d", text: "#4f3422" },
  slate: { background: "#8b8d98", text: "#fcfcfd" },
  indigo: { background: "#3e63dd", text: "#fdfdfe" },
  cau: { background: "#7c66dc", text: "#fdfcfe" },
  "verde-agua": { background: "#12a594", text: "#fafefd" },
  violeta: { background: "#6e56cf", text: "#fdfcfe" },
  lima: { background: "#bdee63", text: "#37401c" },
  roxo: { background: "#8e4ec6", text: "#fefcfe" },
  rosa: { background: "#d6409f", text: "#fffcfe" },
};

export function badgeColours(extension: string): { background: string; text: string } {
  return SHADES[badgeFamily(extension)];
}

/** At most 4 letters on the badge. */
export function badgeText(extension: string): string {
  return (extension || "file").slice(0, 4).toUpperCase();
}

/** The files over the limit, told by name; they never leave the window. */
export function splitBySize(files: readonly File[]): { accepted: File[]; refused: File[] } {
  return {
    accepted: files.filter((file) => file.size <= MAX_FILE_BYTES),
    refused: files.filter((file) => file.size > MAX_FILE_BYTES),
  };
}

/** The accent shades of the named colour families (channel colours are drawn from them). */
export const ACCENT_SHADES: readonly string[] = Object.values(SHADES).map(
  (shade) => shade.background,
);
