import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chatNativeBody } from "./nativeText";
import { withInvite } from "./invites";
import {
  checkCustomTime,
  dndConflicts,
  fillForm,
  groupPayload,
  withFixedTime,
} from "./preferencesForm";
import { SaveQueue } from "./saveQueue";
import { createSoundGate } from "./soundGate";
import { inPeriod } from "./timeWindows";
import { blinkingTitle, TitleBlinker, withoutCount } from "./titleBlink";

describe("title blinking", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    [1, "(1) Nova Notificação"],
    [2, "(2) Novas Notificações"],
    [98, "(98) Novas Notificações"],
    [99, "(99+) Novas Notificações"],
    [250, "(99+) Novas Notificações"],
  ])("shows %i as %s", (count, title) => {
    expect(blinkingTitle(count)).toBe(title);
  });

  function blinker(start: string, count = 1) {
    let title = start;
    const b = new TitleBlinker(
      () => title,
      (next) => {
        title = next;
      },
      () => count,
    );
    return { b, title: () => title, setPageTitle: (t: string) => ((title = t), b.observe(t)) };
  }

  it("alternates every second and restores the page's title when stopped", () => {
    const { b, title } = blinker("Produto · Vorn");
    b.start("/c/x/e/y/k");
    vi.advanceTimersByTime(1000);
    expect(title()).toBe("(1) Nova Notificação");
    vi.advanceTimersByTime(1000);
    expect(title()).toBe("Produto · Vorn");
    vi.advanceTimersByTime(1000);
    b.stop();
    expect(title()).toBe("Produto · Vorn");
    expect(b.running).toBe(false);
  });

  it("never starts on a conversation route, and a second start changes nothing", () => {
    const { b, title } = blinker("Chat");
    b.start("/c/x/chat/4/messages");
    vi.advanceTimersByTime(3000);
    expect(title()).toBe("Chat");
    expect(b.running).toBe(false);
    b.start("/c/x");
    b.start("/c/x");
    vi.advanceTimersByTime(1000);
    expect(title()).toBe("(1) Nova Notificação");
  });

  it("remembers a page's new title while blinking but not its own texts", () => {
    const { b, title, setPageTitle } = blinker("(3) Novas Notificações");
    b.observe("Inicial");
    b.start("/c/x");
    setPageTitle("Quadro");
    b.observe("(2) Novas Notificações");
    b.observe("🔔 algo");
    b.stop();
    expect(title()).toBe("Quadro");
    expect(withoutCount("(99+) Produto")).toBe("Produto");
  });
});

describe("native body of a chat message", () => {
  it("cuts a text over 100 characters to 100 plus an ellipsis", () => {
    const text = "a".repeat(101);
    expect(chatNativeBody("Marcos", text)).toBe(`Marcos: ${"a".repeat(100)}…`);
    expect(chatNativeBody("Marcos", "a".repeat(100))).toBe(`Marcos: ${"a".repeat(100)}`);
  });
  it("says a file was sent when there is no text", () => {
    expect(chatNativeBody("Marcos", "")).toBe("Marcos: 📎 Enviou um arquivo");
    expect(chatNativeBody("Marcos", null)).toBe("Marcos: 📎 Enviou um arquivo");
  });
});

describe("chat sound", () => {
  it("rings once for a burst and again after the gap", () => {
    let now = 0;
    const gate = createSoundGate(1500, () => now);
    expect(gate.take()).toBe(true);
    now = 400;
    expect(gate.take()).toBe(false);
    now = 1499;
    expect(gate.take()).toBe(false);
    now = 1500;
    expect(gate.take()).toBe(true);
  });
});

describe("preference save queue", () => {
  function deferredSaves() {
    const calls: { payload: number; resolve: () => void; reject: (e: unknown) => void }[] = [];
    const save = (payload: number) =>
      new Promise<void>((resolve, reject) => calls.push({ payload, resolve, reject }));
    return { calls, save };
  }
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it("sends two quick changes one after the other, never side by side", async () => {
    const { calls, save } = deferredSaves();
    const queue = new SaveQueue(save);
    queue.push(1);
    queue.push(2);
    expect(calls.map((c) => c.payload)).toEqual([1]);
    calls[0].resolve();
    await settle();
    expect(calls.map((c) => c.payload)).toEqual([1, 2]);
    calls[1].resolve();
    await settle();
    expect(queue.busy).toBe(false);
  });

  it("sends only the first and the last of three quick changes", async () => {
    const { calls, save } = deferredSaves();
    const saved: number[] = [];
    const queue = new SaveQueue(save, { saved: (p) => saved.push(p) });
    queue.push(1);
    queue.push(2);
    queue.push(3);
    calls[0].resolve();
    await settle();
    calls[1]?.resolve();
    await settle();
    expect(calls.map((c) => c.payload)).toEqual([1, 3]);
    expect(saved).toEqual([1, 3]);
  });

  it("stops after a failure unless a newer change is waiting", async () => {
    const { calls, save } = deferredSaves();
    const failed: number[] = [];
    const queue = new SaveQueue(save, { failed: (p) => failed.push(p) });
    queue.push(1);
    calls[0].reject(new Error("offline"));
    await settle();
    expect(failed).toEqual([1]);
    expect(queue.busy).toBe(false);
    queue.push(2);
    queue.push(3);
    calls[1].reject(new Error("offline"));
    await settle();
    expect(calls.map((c) => c.payload)).toEqual([1, 2, 3]);
  });
});

describe("pushed invitations", () => {
  it("are listed once, newest first", () => {
    const first = withInvite(undefined, { invite_uuid: "a", enterprise_name: "Acme" });
    const again = withInvite(first, { invite_uuid: "a", enterprise_name: "Acme" });
    const other = withInvite(again, { uuid: "b" });
    expect(again.invites).toHaveLength(1);
    expect(other.invites?.map((i) => i.invite_uuid ?? i.uuid)).toEqual(["b", "a"]);
    expect(other.message).toBe("Success");
  });
});

describe("time windows", () => {
  it.each([
    ["18:00", "09:00", "23:00", true],
    ["18:00", "09:00", "07:00", true],
    ["18:00", "09:00", "12:00", false],
    ["18:00", "09:00", "18:00", true],
    ["18:00", "09:00", "09:00", true],
    ["09:00", "18:00", "12:00", true],
    ["09:00", "18:00", "08:59", false],
    ["09:00", "18:00", "18:01", false],
    ["09:00", "18:00", "7:00", false],
  ])("%s–%s holds %s: %s", (start, end, time, inside) => {
    expect(inPeriod(start, end, time)).toBe(inside);
  });
});

describe("preference form", () => {
  it("fills missing values with the form's defaults", () => {
    const form = fillForm({ email_task_limit: 7, summary_interval: 0 }, "eu@vorn.local");
    expect(form.email_task_limit).toBe(5);
    expect(form.summary_interval).toBeNull();
    expect(form.preferred_notification_email).toBe("eu@vorn.local");
    expect(form.master_notifications_enabled).toBe(true);
  });

  it("saves each group with its own fields, empty lists as null", () => {
    const form = fillForm({ summary_times: [], dnd_days: [] }, "eu@vorn.local");
    expect(groupPayload("summary", form)).toMatchObject({ summary_times: null });
    expect(Object.keys(groupPayload("summary", form) ?? {})).toHaveLength(8);
    expect(groupPayload("dnd", form)).toEqual({
      dnd_enabled: false,
      dnd_start: null,
      dnd_end: null,
      dnd_days: null,
    });
    expect(groupPayload("general", { ...form, preferred_notification_email: "  " })).toEqual({
      preferred_notification_email: null,
      email_task_limit: 5,
    });
    expect(groupPayload("general", { ...form, preferred_notification_email: "a@b" })).toBeNull();
  });

  it("refuses custom times that are malformed, listed or reserved by a fixed time", () => {
    const form = { ...fillForm({ summary_times: ["09:30"] }, "x@y.z"), summary_morning: true };
    expect(checkCustomTime("9:30", form)).toEqual({ ok: false, reason: "format" });
    expect(checkCustomTime("09:30", form)).toEqual({ ok: false, reason: "duplicate" });
    expect(checkCustomTime("06:00", form)).toMatchObject({ ok: false, reason: "reserved" });
    expect(checkCustomTime("12:00", form)).toEqual({ ok: true });
    expect(withFixedTime({ ...form, summary_times: ["12:00"] }, "summary_afternoon", true).summary_times).toEqual([]);
  });

  it("lists the summary times inside the quiet period", () => {
    const form = {
      ...fillForm({ summary_times: ["23:30", "10:00"] }, "x@y.z"),
      summary_morning: true,
      dnd_enabled: true,
      dnd_start: "22:00",
      dnd_end: "07:00",
    };
    expect(dndConflicts(form)).toEqual(["06:00", "23:30"]);
    expect(dndConflicts({ ...form, dnd_enabled: false })).toEqual([]);
  });
});
