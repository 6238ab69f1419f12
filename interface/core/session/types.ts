// The session's view of the records the service sends at sign-in.

export interface SessionUser {
  id: number;
  name?: string;
  email?: string;
  email_verified_at?: string | null;
  last_enterprise_uuid?: string | null;
  current_enterprise_uuid?: string | null;
  current_enterprise?: string | number | null;
  profile_photo_path?: string | null;
  picture?: string | null;
  profile_picture?: string | null;
  color?: string | null;
  color_icon_enterprise?: unknown;
  [field: string]: unknown;
}

export interface EnterpriseRef {
  id?: number;
  uuid: string;
  name?: string;
  [field: string]: unknown;
}

/** A role is a name, or an object whose `role_name` is the name. */
export type Role = string | { role_name?: string | null; [field: string]: unknown } | null;

export interface SignInReply {
  user: SessionUser;
  token: string;
  role?: Role;
  permissions?: unknown[];
  invite_accepted?: boolean;
  invited_enterprise?: EnterpriseRef | null;
}

export interface Credentials {
  email: string;
  password: string;
  invite?: string | null;
}
