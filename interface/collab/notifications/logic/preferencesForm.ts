// The preferences form: filled from the service's record, saved one group at a time, and the
// rules of its summary times and do-not-disturb period.
import type { NotificationPreferences } from "../api/types";
import { inPeriod, minutesOf } from "./timeWindows";

export type PreferenceGroup = "master" | "general" | "summary" | "work" | "collab" | "dnd";

export const GROUP_FIELDS = {
  master: ["master_notifications_enabled"],
  general: ["preferred_notification_email", "email_task_limit"],
  summary: [
    "summary_interval",
    "summary_daily",
    "summary_weekly",
    "summary_overdue",
    "summary_morning",
    "summary_afternoon",
    "summary_evening",
    "summary_times",
  ],
  work: [
    "work_shared_with_me",
    "work_assigned_to_me",
    "work_deadline_reached",
    "work_deadline_changed",
    "work_completed",
  ],
  collab: ["collab_added_as_collaborator", "collab_details_changed", "collab_completed"],
  dnd: ["dnd_enabled", "dnd_start", "dnd_end", "dnd_days"],
} as const satisfies Record<PreferenceGroup, readonly (keyof NotificationPreferences)[]>;

/** The boxes of the e-mail sections, each group with its fields. */
export const EMAIL_BOXES = {
  summary: ["summary_daily", "summary_weekly", "summary_overdue"],
  work: GROUP_FIELDS.work,
  collab: GROUP_FIELDS.collab,
} as const;

export const ITEM_LIMITS = [5, 10, 25, 50] as const;
export const INTERVALS = [
  { value: null, label: "Não repetir" },
  { value: 30, label: "A cada 30 minutos" },
  { value: 60, label: "A cada 1 hora" },
  { value: 180, label: "A cada 3 horas" },
  { value: 360, label: "A cada 6 horas" },
] as const;

export const FIXED_TIMES = [
  { field: "summary_morning", time: "06:00", labelKey: "summary_morning_label", label: "Morning (06:00)" },
  { field: "summary_afternoon", time: "12:00", labelKey: "summary_afternoon_label", label: "Afternoon (12:00)" },
  { field: "summary_evening", time: "18:00", labelKey: "summary_evening_label", label: "Evening (18:00)" },
] as const;

export type PreferencesForm = NotificationPreferences;

const DEFAULTS: NotificationPreferences = {
  master_notifications_enabled: true,
  preferred_notification_email: null,
  email_task_limit: 5,
  work_shared_with_me: false,
  work_assigned_to_me: false,
  work_deadline_reached: false,
  work_deadline_changed: false,
  work_completed: false,
  collab_added_as_collaborator: false,
  collab_details_changed: false,
  collab_completed: false,
  summary_daily: false,
  summary_weekly: false,
  summary_overdue: false,
  summary_interval: null,
  summary_morning: false,
  summary_afternoon: false,
  summary_evening: false,
  summary_times: null,
  dnd_enabled: false,
  dnd_start: null,
  dnd_end: null,
  dnd_days: null,
};

/** The form for a record (missing limit → 5, interval only when positive, e-mail → the user's). */
export function fillForm(
  record: Partial<NotificationPreferences> | undefined,
  userEmail: string,
): PreferencesForm {
  const form: PreferencesForm = { ...DEFAULTS, ...(record ?? {}) };
  if (!ITEM_LIMITS.includes(form.email_task_limit as (typeof ITEM_LIMITS)[number])) {
    form.email_task_limit = 5;
  }
  if (typeof form.summary_interval !== "number" || form.summary_interval <= 0) {
    form.summary_interval = null;
  }
  if (!form.preferred_notification_email) form.preferred_notification_email = userEmail;
  form.summary_times = form.summary_times ?? [];
  form.dnd_days = form.dnd_days ?? [];
  return form;
}

/** Not a blank nor "@", "@", more, ".", more. */
export function isValidEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text);
}

/** The payload of one group; `null` for the general group while the e-mail is not valid. */
export function groupPayload(
  group: PreferenceGroup,
  form: PreferencesForm,
): Partial<NotificationPreferences> | null {
  const payload: Record<string, unknown> = {};
  for (const field of GROUP_FIELDS[group]) payload[field] = form[field];
  if (group === "general") {
    const email = (form.preferred_notification_email ?? "").trim();
    if (email !== "" && !isValidEmail(email)) return null;
    payload.preferred_notification_email = email === "" ? null : email;
  }
  if (group === "summary") {
    payload.summary_times = form.summary_times?.length ? form.summary_times : null;
  }
  if (group === "dnd") payload.dnd_days = form.dnd_days?.length ? form.dnd_days : null;
  return payload as Partial<NotificationPreferences>;
}

/** The group a field is saved with. */
export function groupOf(field: keyof NotificationPreferences): PreferenceGroup {
  for (const [group, fields] of Object.entries(GROUP_FIELDS)) {
    if ((fields as readonly string[]).includes(field)) return group as PreferenceGroup;
  }
  throw new Error(`${field} belongs to no preference group`);
}

export type TimeCheck =
  | { ok: true }
  | { ok: false; reason: "format" | "duplicate" }
  | { ok: false; reason: "reserved"; labelKey: string; label: string };

/** Whether a custom summary time may be added. */
export function checkCustomTime(time: string, form: PreferencesForm): TimeCheck {
  if (minutesOf(time) === null) return { ok: false, reason: "format" };
  if ((form.summary_times ?? []).includes(time)) return { ok: false, reason: "duplicate" };
  const fixed = FIXED_TIMES.find((f) => f.time === time && form[f.field]);
  if (fixed) return { ok: false, reason: "reserved", labelKey: fixed.labelKey, label: fixed.label };
  return { ok: true };
}

/** Switching a fixed time on removes the same custom time. */
export function withFixedTime(
  form: PreferencesForm,
  field: (typeof FIXED_TIMES)[number]["field"],
  on: boolean,
): PreferencesForm {
  const time = FIXED_TIMES.find((f) => f.field === field)?.time;
  return {
    ...form,
    [field]: on,
    summary_times: on ? (form.summary_times ?? []).filter((t) => t !== time) : form.summary_times,
  };
}

/** The enabled fixed and custom summary times inside the do-not-disturb period. */
export function dndConflicts(form: PreferencesForm): string[] {
  if (!form.dnd_enabled || !form.dnd_start || !form.dnd_end) return [];
  const times = [
    ...FIXED_TIMES.filter((f) => form[f.field]).map((f) => f.time),
    ...(form.summary_times ?? []),
  ];
  const { dnd_start: start, dnd_end: end } = form;
  return times.filter((time) => inPeriod(start, end, time));
}
