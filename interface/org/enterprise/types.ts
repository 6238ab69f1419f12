// The organisation record as the service sends it.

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

export interface MembershipEntry {
  enterprise_id?: number;
  enterprise?: Enterprise;
  [field: string]: unknown;
}

export interface PagedCollection<T> {
  data: T[];
  current_page: number;
  last_page: number;
  total?: number;
}

export interface PendingInvite {
  uuid: string;
  role?: string;
  enterprise?: { name?: string; photo?: string | null; color?: string | null; uuid?: string };
}

export interface WorkspaceListing {
  enterprises: PagedCollection<Enterprise>;
  enterprises_pending: PagedCollection<Enterprise>;
  enterprises_to_restore: PagedCollection<Enterprise>;
  pending_invites: PagedCollection<PendingInvite> | PendingInvite[];
}

export interface RestorePreview {
  enterprise?: { name?: string; photo?: string | null; created_at?: string; deleted_at?: string };
  environment_list?: Array<{
    name?: string;
    photo?: string | null;
    color?: string | null;
    pipelines?: Array<{
      id: number;
      name?: string;
      photo?: string | null;
      color?: string | null;
      cards?: number;
    }>;
  }>;
}

export const DEFAULT_ENTERPRISE_COLOR = "#5a1880";
