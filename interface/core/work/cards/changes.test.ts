import { describe, expect, it } from "vitest";
import { dayOf, dueDateBody, dueDateValue, nextPriority, statusChange } from "./changes";

const NOW = new Date(2026, 2, 12, 14, 5, 9);

describe("status changes", () => {
  it.each([
    ["pending", false, null, null, "task_reopened_successfully"],
    ["in_progress", false, null, "2026-03-12 14:05:09", "task_in_progress_successfully"],
    ["completed", false, "2026-03-12 14:05:09", null, "task_completed_successfully"],
    ["completed", true, NOW.toISOString(), null, "task_completed_successfully"],
    ["in_progress", true, null, NOW.toISOString(), "task_in_progress_successfully"],
  ] as const)("%s (ISO %s) sends %s / %s", (target, iso, conclusion, progress, labelKey) => {
    expect(statusChange(target, NOW, iso)).toEqual({
      date_conclusion: conclusion,
      progress,
      labelKey,
    });
  });
});

describe("due dates", () => {
  it.each([
    ["board", new Date(2026, 5, 5), "2026-06-05 14:05:09"],
    ["board", new Date(2026, 11, 31, 23, 59), "2026-12-31 14:05:09"],
    ["list-cell", new Date(2026, 5, 5), "05-06-2026"],
  ] as const)("a day picked from the %s is sent as %s", (form, day, sent) => {
    expect(dueDateValue(day, NOW, form)).toBe(sent);
  });

  it("sends the other dates null and derives the day", () => {
    expect(dueDateBody("2026-06-05 14:05:09")).toEqual({
      start_date: null,
      end_date: null,
      date: null,
      due_date: "2026-06-05 14:05:09",
    });
    expect(dayOf("2026-06-05 14:05:09")).toBe("2026-06-05");
    expect(dayOf(null)).toBeNull();
  });
});

describe("priority toggle", () => {
  it.each([
    [null, "Alta", "Alta"],
    ["Alta", "Alta", null],
    ["MÉDIA", "Média", null],
    ["Alta", "Baixa", "Baixa"],
    ["Urgente", null, null],
  ])("from %s choosing %s sends %s", (current, chosen, sent) => {
    expect(nextPriority(current, chosen)).toBe(sent);
  });
});
