// Records of the workspace listing and the restore preview, as the service sends them.
import type { Enterprise } from "../../../core/organisation/types";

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
