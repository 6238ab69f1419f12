// The notification preferences of the selected organisation (the notifications tab of the
// account settings): the master switch, the e-mail address and item limit, the e-mail groups,
// the summary schedule and do not disturb. Every change saves its own group at once.
import "../components/notifications.css";
import "./preferences.css";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useAuth } from "../../../core/session/AuthProvider";
import type { NotificationPreferences } from "../api/types";
import { useNotificationPreferences } from "../hooks/useNotificationPreferences";
import {
  checkCustomTime,
  dndConflicts,
  EMAIL_BOXES,
  fillForm,
  FIXED_TIMES,
  groupOf,
  groupPayload,
  INTERVALS,
  isValidEmail,
  ITEM_LIMITS,
  withFixedTime,
  type PreferenceGroup,
  type PreferencesForm,
} from "../logic/preferencesForm";
import { inPeriod, minutesOf } from "../logic/timeWindows";

const WEEKDAYS = [
  { day: "0", key: "sunday", fallback: "Domingo" },
  { day: "1", key: "monday", fallback: "Segunda" },
  { day: "2", key: "tuesday", fallback: "Terça" },
  { day: "3", key: "wednesday", fallback: "Quarta" },
  { day: "4", key: "thursday", fallback: "Quinta" },
  { day: "5", key: "friday", fallback: "Sexta" },
  { day: "6", key: "saturday", fallback: "Sábado" },
] as const;

const GROUP_TITLES = {
  summary: "pref_group_summary",
  work: "pref_group_work",
  collab: "pref_group_collab",
} as const;

function Switch({
  checked,
  onChange,
  label,
}: {
  checked: boolean;
  onChange: (on: boolean) => void;
  label: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      className={`pref-switch${checked ? " on" : ""}`}
      onClick={() => onChange(!checked)}
    >
      <span />
    </button>
  );
}

/** A time of the quiet period, "HH:mm" as typed; saved once whole (or cleared). */
function QuietTime({
  label,
  value,
  onSave,
}: {
  label: string;
  value: string | null;
  onSave: (time: string | null) => void;
}) {
  const [text, setText] = useState(value ?? "");
  useEffect(() => setText(value ?? ""), [value]);
  const valid = text === "" || minutesOf(text) !== null;
  return (
    <label className="pref-field">
      <span>{label}</span>
      <input
        type="text"
        inputMode="numeric"
        placeholder="HH:mm"
        maxLength={5}
        value={text}
        aria-invalid={!valid}
        onChange={(event) => {
          const next = event.target.value;
          setText(next);
          if (next === "") onSave(null);
          else if (minutesOf(next) !== null) onSave(next);
        }}
      />
    </label>
  );
}

export default function NotificationPreferencesPage() {
  const { t } = useTranslation();
  const { user } = useAuth();
  const { enterprise } = useEnterpriseContext();
  const enterpriseUuid = enterprise?.uuid ?? null;
  const { preferences, save } = useNotificationPreferences(enterpriseUuid);
  const [form, setForm] = useState<PreferencesForm>(() => fillForm(undefined, user?.email ?? ""));
  const [emailText, setEmailText] = useState("");
  const [newTime, setNewTime] = useState("");
  const [timeWarning, setTimeWarning] = useState("");

  // Refilled whenever the organisation (and so the record) changes.
  useEffect(() => {
    const filled = fillForm(preferences, user?.email ?? "");
    setForm(filled);
    setEmailText(filled.preferred_notification_email ?? "");
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [enterpriseUuid, preferences === undefined]);

  const apply = (next: PreferencesForm, group: PreferenceGroup) => {
    setForm(next);
    const payload = groupPayload(group, next);
    if (payload) save(group, payload);
  };
  const set = <K extends keyof NotificationPreferences>(field: K, value: NotificationPreferences[K]) =>
    apply({ ...form, [field]: value }, groupOf(field));

  const emailValid = emailText.trim() === "" || isValidEmail(emailText.trim());
  const conflicts = dndConflicts(form);
  const typedInQuiet =
    form.dnd_enabled &&
    form.dnd_start &&
    form.dnd_end &&
    /^\d{2}:\d{2}$/.test(newTime) &&
    inPeriod(form.dnd_start, form.dnd_end, newTime);

  const addTime = () => {
    const check = checkCustomTime(newTime, form);
    if (!check.ok) {
      setTimeWarning(
        check.reason === "reserved"
          ? t("summary_reserved_time_warning", { label: t(check.labelKey, check.label) })
          : "",
      );
      return;
    }
    setTimeWarning("");
    setNewTime("");
    apply({ ...form, summary_times: [...(form.summary_times ?? []), newTime].sort() }, "summary");
  };

  if (!enterpriseUuid) return null;

  return (
    <div className="notification-preferences">
      <section className="pref-card pref-master">
        <div>
          <h2>{t("master_notifications_label")}</h2>
          <p className="muted">{t("master_notifications_description")}</p>
        </div>
        <Switch
          label={t("master_notifications_label")}
          checked={form.master_notifications_enabled}
          onChange={(on) => set("master_notifications_enabled", on)}
        />
      </section>

      {form.master_notifications_enabled && (
        <>
          <details className="pref-card" open>
            <summary>
              <h2>{t("general_settings")}</h2>
            </summary>
            <div className="pref-grid">
              <label className="pref-field">
                <span>{t("notification_email")}</span>
                <input
                  type="email"
                  value={emailText}
                  aria-invalid={!emailValid}
                  onChange={(event) => {
                    const text = event.target.value;
                    setEmailText(text);
                    if (text.trim() === "" || isValidEmail(text.trim())) {
                      apply({ ...form, preferred_notification_email: text }, "general");
                    }
                  }}
                />
                {!emailValid && <small className="pref-error">{t("enter_a_valid_email")}</small>}
              </label>
              <label className="pref-field">
                <span>{t("email_item_limit")}</span>
                <select
                  value={form.email_task_limit}
                  onChange={(event) =>
                    apply({ ...form, email_task_limit: Number(event.target.value) }, "general")
                  }
                >
                  {ITEM_LIMITS.map((limit) => (
                    <option key={limit} value={limit}>
                      {limit} {t("items_text")}
                    </option>
                  ))}
                </select>
              </label>
            </div>
          </details>

          <section className="pref-card">
            <h2>{t("email_notifications_title")}</h2>
            <p className="muted">{t("email_notifications_description")}</p>
            <div className="pref-groups">
              {(Object.keys(EMAIL_BOXES) as (keyof typeof EMAIL_BOXES)[]).map((group) => {
                const fields = EMAIL_BOXES[group];
                const all = fields.every((field) => form[field]);
                return (
                  <fieldset key={group} className="pref-group">
                    <legend>
                      <label>
                        <input
                          type="checkbox"
                          checked={all}
                          onChange={() => {
                            const next = { ...form };
                            for (const field of fields) next[field] = !all;
                            apply(next, group);
                          }}
                        />
                        {t(GROUP_TITLES[group])}
                      </label>
                    </legend>
                    {fields.map((field) => (
                      <label key={field} className="pref-box">
                        <input
                          type="checkbox"
                          checked={form[field]}
                          onChange={(event) => set(field, event.target.checked)}
                        />
                        {t(`pref_${field}`)}
                      </label>
                    ))}
                  </fieldset>
                );
              })}
            </div>
          </section>

          <section className="pref-card">
            <h2>{t("summary_schedule_title")}</h2>
            <p className="muted">{t("summary_schedule_description")}</p>
            <label className="pref-field">
              <span>{t("summary_interval_label")}</span>
              <select
                value={form.summary_interval ?? ""}
                onChange={(event) =>
                  set("summary_interval", event.target.value === "" ? null : Number(event.target.value))
                }
              >
                {INTERVALS.map((interval) => (
                  <option key={interval.label} value={interval.value ?? ""}>
                    {interval.label}
                  </option>
                ))}
              </select>
            </label>
            <h3>{t("summary_fixed_times_label")}</h3>
            <div className="pref-times">
              {FIXED_TIMES.map((fixed) => (
                <label key={fixed.field} className="pref-box">
                  <Switch
                    label={t(fixed.labelKey, fixed.label)}
                    checked={form[fixed.field]}
                    onChange={(on) => apply(withFixedTime(form, fixed.field, on), "summary")}
                  />
                  {t(fixed.labelKey, fixed.label)}
                </label>
              ))}
            </div>
            <h3>{t("summary_custom_times_label")}</h3>
            <p className="muted">{t("summary_custom_times_description")}</p>
            <div className="pref-add-time">
              <input
                type="text"
                inputMode="numeric"
                placeholder="HH:mm"
                aria-label={t("summary_custom_times_label")}
                value={newTime}
                maxLength={5}
                onChange={(event) => {
                  setNewTime(event.target.value);
                  setTimeWarning("");
                }}
                onKeyDown={(event) => {
                  if (event.key === "Enter") {
                    event.preventDefault();
                    addTime();
                  }
                }}
              />
              <button type="button" className="pref-button" onClick={addTime}>
                {t("add_time")}
              </button>
            </div>
            {timeWarning && <p className="pref-warning">{timeWarning}</p>}
            {typedInQuiet && (
              <p className="pref-warning">
                {t("summary_dnd_conflict", { start: form.dnd_start, end: form.dnd_end })}
              </p>
            )}
            <ul className="pref-chips">
              {(form.summary_times ?? []).map((time) => (
                <li key={time}>
                  {time}
                  <button
                    type="button"
                    aria-label={`${t("delete_text")} ${time}`}
                    onClick={() =>
                      apply(
                        { ...form, summary_times: (form.summary_times ?? []).filter((x) => x !== time) },
                        "summary",
                      )
                    }
                  >
                    ✕
                  </button>
                </li>
              ))}
            </ul>
          </section>

          <section className="pref-card">
            <div className="pref-row">
              <div>
                <h2>{t("dnd_title")}</h2>
                <p className="muted">{t("dnd_description")}</p>
              </div>
              <Switch
                label={t("dnd_enable")}
                checked={form.dnd_enabled}
                onChange={(on) => set("dnd_enabled", on)}
              />
            </div>
            <div className="pref-grid">
              <QuietTime
                label={t("dnd_start_time")}
                value={form.dnd_start}
                onSave={(time) => set("dnd_start", time)}
              />
              <QuietTime
                label={t("dnd_end_time")}
                value={form.dnd_end}
                onSave={(time) => set("dnd_end", time)}
              />
            </div>
            <p className="muted small">{t("dnd_time_hint")}</p>
            <h3>{t("dnd_days_label")}</h3>
            <div className="pref-days" role="group" aria-label={t("dnd_days_label")}>
              {WEEKDAYS.map(({ day, key, fallback }) => {
                const on = (form.dnd_days ?? []).includes(day);
                return (
                  <button
                    key={day}
                    type="button"
                    aria-pressed={on}
                    className={on ? "on" : undefined}
                    onClick={() =>
                      set(
                        "dnd_days",
                        on
                          ? (form.dnd_days ?? []).filter((d) => d !== day)
                          : [...(form.dnd_days ?? []), day].sort(),
                      )
                    }
                  >
                    {t(key, fallback).slice(0, 3)}
                  </button>
                );
              })}
            </div>
            <p className="muted small">{t("dnd_days_hint")}</p>
            {conflicts.length > 0 && (
              <div className="pref-warning">
                <p>{t("dnd_conflict_warning")}</p>
                <p>{conflicts.join(", ")}</p>
              </div>
            )}
          </section>
        </>
      )}
    </div>
  );
}
