// Records of the notifications feature as the service sends them.

export interface NotificationContext {
  type?: string;
  title?: string;
  message?: string;
  name?: string;
  local?: { name?: string } | null;
  route?: string;
  enterprise_name?: string | null;
  sender_name?: string | null;
  /** Invitations: the organisation invited to and the invitation. */
  enterprise_id?: number | null;
  enterprise_uuid?: string | null;
  invite_uuid?: string | null;
}

export interface NotificationRecord {
  id: number;
  notification_type: string;
  context: NotificationContext | null;
  verified: boolean;
  archived: boolean;
  is_invite: boolean;
  card: { id: number; uuid: string; title: string } | null;
  card_id: number | null;
  environment_id: number | null;
  chat_id: number | null;
  environment: { id?: number; uuid: string; name?: string } | null;
  created_at: string;
}

export interface NotificationPage {
  data: NotificationRecord[];
  current_page: number;
  last_page: number;
  per_page: number;
  total: number;
}

export type NotificationStatus = "inbox" | "archived" | "all";

export interface NotificationPreferences {
  master_notifications_enabled: boolean;
  preferred_notification_email: string | null;
  email_task_limit: number;
  work_shared_with_me: boolean;
  work_assigned_to_me: boolean;
  work_deadline_reached: boolean;
  work_deadline_changed: boolean;
  work_completed: boolean;
  collab_added_as_collaborator: boolean;
  collab_details_changed: boolean;
  collab_completed: boolean;
  summary_daily: boolean;
  summary_weekly: boolean;
  summary_overdue: boolean;
  summary_interval: number | null;
  summary_morning: boolean;
  summary_afternoon: boolean;
  summary_evening: boolean;
  summary_times: string[] | null;
  dnd_enabled: boolean;
  dnd_start: string | null;
  dnd_end: string | null;
  dnd_days: string[] | null;
}
