// A member's photo, else the letter of their name on their colour.
import type { UserSummary } from "../../../core/work/types";

const DEFAULT_COLOUR = "#71717a";

export function MemberAvatar({ user }: { user: UserSummary }) {
  const photo = user.profile_photo_path ?? user.photo;
  if (photo) return <img className="member-avatar" src={photo} alt="" />;
  const letter =
    user.color_icon_enterprise?.letter || (user.name ?? user.email ?? "?").trim().charAt(0);
  return (
    <span
      className="member-avatar"
      aria-hidden="true"
      style={{ background: user.color_icon_enterprise?.color || DEFAULT_COLOUR }}
    >
      {letter.toUpperCase()}
    </span>
  );
}
