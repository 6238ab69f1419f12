// Small pictures: an environment's emoji, image or coloured initial, and a member's photo or
// coloured letter.
import { isEmojiPhoto } from "../../../core/work/environment";
import { colourOrLetter, letterColour, readHexColour } from "../../../core/work/colours";
import type { Environment, UserSummary } from "../../../core/work/types";

export function EnvironmentAvatar({
  environment,
  size = 22,
}: {
  environment: Pick<Environment, "name" | "photo" | "color">;
  size?: number;
}) {
  const style = { width: size, height: size, fontSize: size * 0.62 };
  const photo: unknown = environment.photo;
  if (isEmojiPhoto(photo)) {
    return (
      <span className="env-avatar emoji" style={{ ...style, fontSize: size * 0.8 }} aria-hidden>
        {photo}
      </span>
    );
  }
  if (typeof photo === "string" && photo.trim() !== "") {
    return (
      <span className="env-avatar" style={style} aria-hidden>
        <img src={photo} alt="" />
      </span>
    );
  }
  const name = environment.name.trim();
  return (
    <span
      className="env-avatar"
      style={{ ...style, background: colourOrLetter(environment.color, name) }}
      aria-hidden
    >
      {(name.charAt(0) || "?").toUpperCase()}
    </span>
  );
}

export function MemberAvatar({ user }: { user: UserSummary }) {
  const photo = user.profile_photo_path || user.photo;
  if (typeof photo === "string" && photo.trim() !== "") {
    return (
      <span className="member-avatar">
        <img src={photo} alt="" />
      </span>
    );
  }
  const icon = user.color_icon_enterprise;
  const letter = (icon?.letter || user.name?.trim().charAt(0) || "?").toUpperCase();
  return (
    <span
      className="member-avatar"
      style={{ background: readHexColour(icon?.color) ?? letterColour(letter) }}
      aria-hidden
    >
      {letter}
    </span>
  );
}
