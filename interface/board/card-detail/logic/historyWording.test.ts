import { describe, expect, it } from "vitest";
import { historyWording, orderedHistory, readHistory, type HistoryEntry } from "./historyWording";

describe("history wording", () => {
  const cases: [string, HistoryEntry, string, Record<string, string>][] = [
    [
      "created title",
      { type: "created", field: "title", new_value: "Site" },
      "task_created",
      { title: "Site" },
    ],
    [
      "created card",
      { type: "created", field: "card", new_value: "Site" },
      "task_created",
      { title: "Site" },
    ],
    [
      "created assignee",
      { type: "created", field: "assigned_user_name", new_value: "Ana" },
      "task_assigned",
      { responsible: "Ana" },
    ],
    [
      "created custom field",
      { type: "created", field: "custom_input", field_label: "Cliente" },
      "changed_content",
      { field_label: "Cliente" },
    ],
    [
      "added responsible",
      { type: "add", field: "responsible", new_value: "Ana" },
      "added_responsible_history",
      { responsible: "Ana" },
    ],
    [
      "added responsible by params",
      { type: "add", field: "responsible", params: { related_name: "Rui" } },
      "added_responsible_history",
      { responsible: "Rui" },
    ],
    [
      "added subtask",
      { type: "add", field: "subtask", params: { related_name: "Revisar" } },
      "added_subtask",
      { subtask: "Revisar" },
    ],
    ["restored", { type: "add", field: "card" }, "restored_item_history", {}],
    [
      "added label",
      { type: "add", field: "label", new_value: "Urgente" },
      "added_label",
      { label: "Urgente" },
    ],
    ["added comment", { type: "add", field: "comment" }, "added_comment", {}],
    ["added note", { type: "add", field: "note", new_value: "Ata" }, "added_note", { note: "Ata" }],
    [
      "added checklist",
      { type: "add", field: "checklist", new_value: "Item" },
      "added_checklist",
      { checklist: "Item" },
    ],
    [
      "content",
      { type: "update", field: "content", field_label: "Descrição" },
      "changed_content",
      { field_label: "Descrição" },
    ],
    [
      "update title",
      { type: "update", field: "title", old_value: "A", new_value: "B" },
      "changed_title",
      { oldTitle: "A", NewTitle: "B" },
    ],
    [
      "removed label",
      { type: "remove", field: "label", old_value: "Urgente" },
      "removed_label",
      { label: "Urgente" },
    ],
    [
      "removed responsible",
      { type: "remove", field: "responsible", params: { related_name: "Ana" } },
      "removed_responsible",
      { responsible: "Ana" },
    ],
    [
      "removed card",
      { type: "remove", field: "card", old_value: "Velho" },
      "removed_card",
      { card: "Velho" },
    ],
    [
      "status",
      { type: "alter", field: "status", old_value: "pending", new_value: "completed" },
      "changed_status",
      { status: "[completed_text]" },
    ],
    [
      "due date",
      {
        type: "alter",
        field: "due_date",
        old_value: "2026-01-02 10:00:00",
        new_value: "2026-03-04",
      },
      "changed_due_date",
      { oldDate: "02/01/2026", newDate: "04/03/2026" },
    ],
    [
      "alter title",
      { type: "alter", field: "title", old_value: "A", new_value: "B" },
      "changed_title",
      { oldTitle: "A", NewTitle: "B" },
    ],
    [
      "moved",
      { type: "move", field: "pipeline_id", new_value: "7", params: { related_name: "Feito" } },
      "moved_card",
      { pipeline: "Feito" },
    ],
    // The field comes from `changes` when the entry has none of its own.
    [
      "field from changes",
      { type: "alter", changes: { field: "title", old_value: "X", new_value: "Y" } },
      "changed_title",
      { oldTitle: "X", NewTitle: "Y" },
    ],
    [
      "filled (empty)",
      {
        type: "field_changed",
        field: "Cliente",
        field_label: "Cliente",
        old_value: "",
        new_value: "ACME",
      },
      "filled_field",
      { field_label: "Cliente", oldValue: "", newValue: "ACME" },
    ],
    [
      "filled (absent)",
      { type: "field_changed", field_label: "Cliente", new_value: "ACME" },
      "filled_field",
      { field_label: "Cliente", oldValue: "", newValue: "ACME" },
    ],
    [
      "filled (Vazio)",
      { type: "field_changed", field_label: "Cliente", old_value: "Vazio", new_value: "ACME" },
      "filled_field",
      { field_label: "Cliente", oldValue: "Vazio", newValue: "ACME" },
    ],
    [
      "changed field",
      { type: "field_changed", field_label: "Cliente", old_value: "ACME", new_value: "Beta" },
      "changed_field",
      { field_label: "Cliente", oldValue: "ACME", newValue: "Beta" },
    ],
    // A related card the reader may not read comes without its title: it is named neutrally.
    [
      "relation changed from a card the reader may not read",
      {
        type: "field_changed",
        field_label: "Contrato",
        old_value: null,
        old_value_restricted: true,
        new_value: "Rascunho",
      },
      "changed_field",
      { field_label: "Contrato", oldValue: "[restricted_task]", newValue: "Rascunho" },
    ],
    [
      "relation filled with a card the reader may not read",
      {
        type: "field_changed",
        field_label: "Contrato",
        new_value: null,
        new_value_restricted: true,
        changes: { new_value: null },
      },
      "filled_field",
      { field_label: "Contrato", oldValue: "", newValue: "[restricted_task]" },
    ],
    [
      "unknown combination",
      { type: "alter", field: "phone", old_value: "1", new_value: "2" },
      "notifications.updated_card_history",
      {},
    ],
  ];
  it.each(cases)("%s", (_, entry, key, params) => {
    const wording = historyWording(entry, (k) => `[${k}]`);
    expect(wording.key).toBe(key);
    expect(wording.params).toEqual(params);
  });

  it("shows an unknown combination's own description", () => {
    expect(historyWording({ type: "alter", field: "x", description: "Mudou algo" })).toEqual({
      key: "",
      params: {},
      text: "Mudou algo",
    });
  });
});

describe("history order and shape", () => {
  const entries: HistoryEntry[] = [
    { id: 2, type: "add", created_at: "2026-01-02T00:00:00Z" },
    { id: 1, type: "created", created_at: "2026-01-01T00:00:00Z" },
    { id: 3, type: "comment_only" },
    { id: 4, type: "strange", changes: { field: "x" }, created_at: "2026-01-03T00:00:00Z" },
  ];
  it("keeps known types and entries with changes, oldest or newest first", () => {
    expect(orderedHistory(entries, false).map((e) => e.id)).toEqual([1, 2, 4]);
    expect(orderedHistory(entries, true).map((e) => e.id)).toEqual([4, 2, 1]);
  });
  it.each([
    ["a list", [{ id: 1 }]],
    ["data", { data: [{ id: 1 }] }],
    ["history", { history: [{ id: 1 }] }],
  ])("reads %s", (_, body) => {
    expect(readHistory(body)).toEqual([{ id: 1 }]);
  });
  it("reads anything else as empty", () => {
    expect(readHistory({ message: "x" })).toEqual([]);
  });
});
