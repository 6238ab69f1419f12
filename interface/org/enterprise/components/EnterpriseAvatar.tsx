// An organisation's picture: its photo, else its letter on its own colour.
import type { Enterprise } from "../../../core/organisation/types";

const LETTER_COLOURS = [
  "#EF4444",
  "#F97316",
  "#EAB308",
  "#22C55E",
  "#14B8A6",
  "#3B82F6",
  "#8B5CF6",
  "#EC4899",
];

export function letterOf(enterprise: Pick<Enterprise, "name" | "color_icon_enterprise">): string {
  const letter = enterprise.color_icon_enterprise?.letter;
  if (typeof letter === "string" && letter.trim() !== "") return letter.trim();
  return (enterprise.name ?? "").trim().charAt(0).toUpperCase() || "?";
}

/** The letter's colour: the organisation's avatar colour, else the fallback, else from the letter. */
export function avatarColour(
  enterprise: Pick<Enterprise, "name" | "color_icon_enterprise">,
  fallback?: string | null,
): string {
  const own = enterprise.color_icon_enterprise?.color;
  if (typeof own === "string" && own !== "") return own;
  if (fallback) return fallback;
  const code = letterOf(enterprise).codePointAt(0) ?? 0;
  return LETTER_COLOURS[code % LETTER_COLOURS.length];
}

export function EnterpriseAvatar({
  enterprise,
  size = 28,
  fallbackColour,
}: {
  enterprise: Pick<Enterprise, "name" | "color_icon_enterprise" | "photo" | "profile_photo_path">;
  size?: number;
  fallbackColour?: string | null;
}) {
  const photo = enterprise.profile_photo_path || enterprise.photo;
  if (photo) {
    return <img className="enterprise-avatar" src={photo} alt="" width={size} height={size} />;
  }
  return (
    <span
      className="enterprise-avatar"
      aria-hidden="true"
      style={{
        width: size,
        height: size,
        background: avatarColour(enterprise, fallbackColour),
        color: "#fff",
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        borderRadius: 6,
        fontWeight: 600,
      }}
    >
      {letterOf(enterprise)}
    </span>
  );
}
