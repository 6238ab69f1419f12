// The organisation record as the service sends it, and a membership entry that holds one.

export interface Enterprise {
  id: number;
  uuid: string;
  name: string;
  description?: string;
  links?: string;
  photo?: string | null;
  profile_photo_path?: string | null;
  color?: string | null;
  color_icon_enterprise?: { color?: string | null; letter?: string | null } | null;
  user_id?: number;
  default?: boolean;
  created_at?: string;
  deleted_at?: string | null;
  role?: string;
  [field: string]: unknown;
}

/** An element of `enterprise_pivot`: the organisation under `enterprise`, its id maybe beside. */
export interface MembershipEntry {
  enterprise_id?: number;
  enterprise?: Enterprise;
  [field: string]: unknown;
}

export const DEFAULT_ENTERPRISE_COLOR = "#5a1880";
