// A searchable list of organisation users with check boxes.
import { useState } from "react";
import type { EnterpriseUser } from "../api/types";
import { PersonAvatar } from "./ChatAvatar";

export function MemberPicker({
  users,
  chosen,
  onChange,
  placeholder,
  emptyText,
}: {
  users: readonly EnterpriseUser[];
  chosen: readonly number[];
  onChange: (ids: number[]) => void;
  placeholder: string;
  emptyText: string;
}) {
  const [filter, setFilter] = useState("");
  const needle = filter.trim().toLowerCase();
  const shown = users.filter(
    (user) =>
      user.name.toLowerCase().includes(needle) || (user.email ?? "").toLowerCase().includes(needle),
  );
  return (
    <div className="member-picker">
      <input
        className="chat-field"
        value={filter}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => setFilter(event.target.value)}
      />
      <div className="member-picker-list">
        {shown.length === 0 && <p className="muted">{emptyText}</p>}
        {shown.map((user) => (
          <label key={user.id} className="forward-row">
            <input
              type="checkbox"
              checked={chosen.includes(user.id)}
              onChange={(event) =>
                onChange(
                  event.target.checked
                    ? [...chosen, user.id]
                    : chosen.filter((id) => id !== user.id),
                )
              }
            />
            <PersonAvatar
              name={user.name}
              photo={user.photo ?? user.profile_picture}
              color={user.color_icon_enterprise?.color}
              size={22}
            />
            <span className="grow">
              {user.name}
              {user.email && <span className="muted"> · {user.email}</span>}
            </span>
          </label>
        ))}
      </div>
    </div>
  );
}
