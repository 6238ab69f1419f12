// A conversation's or a person's picture: the photo, else the first letter on its colour.
import type { Chat } from "../api/types";

export function PersonAvatar({
  name,
  photo,
  color,
  size = 28,
}: {
  name: string;
  photo?: string | null;
  color?: string | null;
  size?: number;
}) {
  const style = { width: size, height: size, fontSize: size * 0.45 };
  if (photo) return <img className="chat-avatar" src={photo} alt="" style={style} />;
  return (
    <span
      className="chat-avatar"
      style={{ ...style, background: color ?? "var(--brand)" }}
      aria-hidden
    >
      {(name.trim()[0] ?? "?").toUpperCase()}
    </span>
  );
}

export function ChatAvatar({ chat, size = 24 }: { chat: Chat; size?: number }) {
  const avatar = chat.avatar ?? {};
  if (chat.kind === "direct") {
    return (
      <span className="chat-avatar-wrap">
        <PersonAvatar
          name={chat.name}
          photo={avatar.profile_picture}
          color={avatar.color}
          size={size}
        />
        {chat.status === "online" && <span className="presence-dot" aria-label="online" />}
      </span>
    );
  }
  if (chat.kind === "environment") {
    return avatar.photo ? (
      <span className="chat-emoji" style={{ fontSize: size * 0.7, width: size }} aria-hidden>
        {avatar.photo}
      </span>
    ) : (
      <span className="chat-dot-wrap" style={{ width: size }} aria-hidden>
        <span className="chat-dot" style={{ background: avatar.color ?? "var(--brand)" }} />
      </span>
    );
  }
  if (avatar.photo) {
    return (
      <img
        className="chat-avatar square"
        src={avatar.photo}
        alt=""
        style={{ width: size, height: size }}
      />
    );
  }
  return (
    <span
      className="chat-avatar square"
      style={{
        width: size,
        height: size,
        fontSize: size * 0.55,
        background: avatar.color ?? "var(--brand)",
      }}
      aria-hidden
    >
      #
    </span>
  );
}
