import { describe, expect, it } from "vitest";
import {
  canonicalInputType,
  customFieldVisibility,
  displayValue,
  fieldShownIn,
  flagsOfVisibility,
  NATIVE_VISIBILITY_CHOICES,
  nativeFieldVisibility,
  nextDetailVisibility,
  NO_VALUE,
  orderedDefinitions,
  planSave,
  readFieldDefinition,
  readFieldValue,
  sectionRows,
  shownInDetail,
  visibilityChoiceOf,
  visibilityOfFlags,
  withFieldVisibility,
  type FieldValue,
  type NativeVisibility,
  type PanelRow,
} from "./fieldModel";

const stored = (content: string | null, contentId: number | null = 7): FieldValue => ({
  ...NO_VALUE,
  contentId,
  content,
});
const option = { id: 3, content: "Alta", color: "#e11d48" };
const related = { id: 9, title: "Contrato ACME", environmentId: 2 };

describe("value display and saving, per type", () => {
  // type, stored value, what the field shows, the editor's next value, what the save sends
  const cases: {
    type: string;
    value: FieldValue;
    shown: string | null;
    next: FieldValue;
    plan: ReturnType<typeof planSave>["kind"] | { content: string };
  }[] = [
    {
      type: "text",
      value: stored(" ACME "),
      shown: "ACME",
      next: stored("  "),
      plan: { content: "null" },
    },
    {
      type: "text",
      value: stored("null"),
      shown: null,
      next: stored("Nova"),
      plan: { content: "Nova" },
    },
    {
      type: "number",
      value: stored("42"),
      shown: "42",
      next: stored(""),
      plan: { content: "null" },
    },
    {
      type: "link",
      value: stored("undefined"),
      shown: null,
      next: stored("null"),
      plan: { content: "null" },
    },
    {
      type: "date",
      value: stored("15/12/2026"),
      shown: "15/12/2026",
      next: stored(""),
      plan: "clear",
    },
    {
      type: "date",
      value: stored("2026-12-15"),
      shown: "15/12/2026",
      next: stored("16/12/2026"),
      plan: { content: "16/12/2026" },
    },
    {
      type: "date",
      value: stored("2026-13-45"),
      shown: null,
      next: stored("", null),
      plan: "clear",
    },
    {
      type: "datetime-local",
      value: stored("15/12/2026 09:30:00"),
      shown: "15/12/2026 09:30",
      next: stored(""),
      plan: "clear",
    },
    {
      type: "datetime",
      value: stored("2026-12-15 23:05:00"),
      shown: "15/12/2026 23:05",
      next: stored(null),
      plan: "clear",
    },
    {
      type: "datetime-local",
      value: stored("15/12/2026 09:30"),
      shown: "15/12/2026 09:30",
      next: stored("x"),
      plan: { content: "x" },
    },
    {
      type: "select",
      value: { ...stored("null"), option },
      shown: "Alta",
      next: stored("null"),
      plan: "clear",
    },
    {
      type: "select",
      value: stored(null, null),
      shown: null,
      next: { ...stored("null", null), option },
      plan: { content: "null" },
    },
    {
      type: "relation",
      value: { ...stored("null"), relation: related },
      shown: "Contrato ACME",
      next: stored("null"),
      plan: "clear",
    },
    {
      type: "relatition",
      value: stored(null, null),
      shown: null,
      next: stored("", null),
      plan: "nothing",
    },
  ];
  it.each(cases)("$type $value.content", ({ type, value, shown, next, plan }) => {
    expect(displayValue(type, value)).toBe(shown);
    const sent = planSave(type, next, value);
    if (typeof plan === "string") expect(sent.kind).toBe(plan);
    else expect(sent).toMatchObject({ kind: "write", content: plan.content });
  });

  it("sends the option id and the related card with the text null", () => {
    expect(planSave("select", { ...NO_VALUE, option }, NO_VALUE)).toEqual({
      kind: "write",
      content: "null",
      optionId: 3,
      relationCardId: null,
      relationEnvironmentId: null,
    });
    expect(planSave("relation", { ...NO_VALUE, relation: related }, NO_VALUE)).toMatchObject({
      content: "null",
      optionId: null,
      relationCardId: 9,
      relationEnvironmentId: 2,
    });
  });

  it("reads stored values as the service sends them", () => {
    expect(
      readFieldValue({
        id: "12",
        content: "null",
        option_select_id: 3,
        option_select: { id: 3, content: "Alta", color: "#e11d48" },
        relation_card_id: null,
      }),
    ).toEqual({ contentId: 12, content: "null", option, relation: null });
  });
});

describe("type names", () => {
  it.each([
    ["Website", "link"],
    [" site ", "link"],
    ["DateTime", "datetime-local"],
    ["relatition", "relation"],
    ["Select", "select"],
    ["checkbox", "checkbox"],
  ])("%s reads as %s", (name, type) => {
    expect(canonicalInputType(name)).toBe(type);
  });

  it("opens a Website field as a link field and shows its value", () => {
    const definition = readFieldDefinition({ id: 4, name: "Site", type: "Website" });
    expect(definition?.type).toBe("link");
    expect(displayValue("Website", stored("https://vorn.app"))).toBe("https://vorn.app");
  });

  it("orders definitions by rank, then type, then name", () => {
    const order = orderedDefinitions([
      { id: 1, name: "Z", type: "select", sort: 0 },
      { id: 2, name: "B", type: "text", sort: 0 },
      { id: 3, name: "A", type: "text", sort: 0 },
      { id: 4, name: "Primeiro", type: "file", sort: -1 },
      { id: 5, name: "?", type: "checkbox", sort: 0 },
    ]).map((d) => d.id);
    expect(order).toEqual([4, 3, 2, 1, 5]);
  });
});

describe("where a field shows", () => {
  const field = (hide: 0 | 1, viewOption: "ONLY_CARD" | "ONLY_DETAIL" | "BOTH") => ({
    id: 8,
    hide,
    viewOption,
  });
  const environmentWith = (custom: unknown, older?: unknown) => ({
    fields: { custom_fields: custom },
    fields_visibility: older,
  });
  it.each([
    // place, hide, view option, environment, shown
    ["card", 0, "ONLY_DETAIL", undefined, true],
    ["card", 1, "BOTH", undefined, false],
    ["list", 0, "ONLY_CARD", undefined, true],
    ["list", 0, "ONLY_DETAIL", undefined, false],
    ["list", 1, "BOTH", undefined, false],
    ["detail", 0, "BOTH", undefined, true],
    ["detail", 0, "BOTH", environmentWith([{ key: "input_8", view_option: "ONLY_CARD" }]), false],
    ["detail", 0, "BOTH", environmentWith([{ key: "input_8", view_option: "ONLY_DETAIL" }]), true],
    // Hidden on the card face only: the detail keeps it (its menu shows it again).
    [
      "detail",
      0,
      "BOTH",
      environmentWith([{ key: "input_8", view_option: "ONLY_DETAIL", hide: 1 }]),
      true,
    ],
    [
      "detail",
      0,
      "BOTH",
      environmentWith([{ key: "input_8", view_option: "ONLY_CARD", hide: 1 }]),
      false,
    ],
    ["detail", 0, "BOTH", environmentWith([], [{ field: "input_8", view_option: "DETAIL" }]), true],
    ["detail", 0, "BOTH", environmentWith([], [{ field: "input_8", view_option: "CARD" }]), false],
    ["detail", 0, "BOTH", environmentWith([{ key: "input_9", view_option: "NONE" }]), true],
  ] as const)("%s with hide %s and %s", (place, hide, viewOption, environment, shown) => {
    expect(fieldShownIn(place, field(hide, viewOption), environment)).toBe(shown);
  });

  it.each([
    [1, "ONLY_DETAIL", "hide"],
    [0, "ONLY_CARD", "card"],
    [0, "ONLY_DETAIL", "detail"],
    [0, "BOTH", "both"],
  ] as const)("hide %s and %s is the choice %s", (hide, viewOption, choice) => {
    expect(visibilityChoiceOf({ hide, viewOption })).toBe(choice);
  });
});

describe("the detail's visibility switches", () => {
  const words = NATIVE_VISIBILITY_CHOICES.map((c) => c.value);
  const onCard = (v: NativeVisibility) => v === "BOTH" || v === "CARD";

  it.each(words)("%s turns the detail over and keeps the card face", (word) => {
    const next = nextDetailVisibility(word);
    expect(shownInDetail(next)).toBe(!shownInDetail(word));
    expect(onCard(next)).toBe(onCard(word));
  });

  it.each([
    // hide, view option, reads as
    [0, "BOTH", "BOTH"],
    [0, "ONLY_CARD", "CARD"],
    // The card face draws a value that is not hidden whatever its view option.
    [0, "ONLY_DETAIL", "BOTH"],
    [1, "BOTH", "DETAIL"],
    [1, "ONLY_DETAIL", "DETAIL"],
    [1, "ONLY_CARD", "NONE"],
    [0, "NONE", "NONE"],
    [0, "DETAIL", "DETAIL"],
    [0, undefined, "BOTH"],
    [0, "qualquer", "BOTH"],
  ] as const)("a custom field with hide %s and %s reads %s", (hide, viewOption, word) => {
    expect(visibilityOfFlags(hide, viewOption)).toBe(word);
  });

  it.each(words)("a custom field kept as %s reads back the same", (word) => {
    const { hide, viewOption } = flagsOfVisibility(word);
    expect(visibilityOfFlags(hide, viewOption)).toBe(word);
  });

  it.each([
    // slug, environment, reads as
    ["date", { fields: { native_fields: [{ key: "due_date", view_option: "CARD" }] } }, "CARD"],
    ["date", { fields: { native_fields: [{ key: "date", view_option: "CARD" }] } }, "BOTH"],
    [
      "email",
      {
        fields: { native_fields: [] },
        fields_visibility: [{ field: "email", view_option: "NONE" }],
      },
      "NONE",
    ],
    ["tags", { fields_visibility: [{ field: "labels", view_option: "detail" }] }, "DETAIL"],
    ["phone", { fields: { native_fields: [{ key: "phone", view_option: "" }] } }, "BOTH"],
    ["priority", undefined, "BOTH"],
  ] as const)("the native field %s in %j reads %s", (slug, environment, word) => {
    expect(nativeFieldVisibility(environment, slug)).toBe(word);
  });

  it.each(["email", "dateConclusion", "input_12"])(
    "every word written for %s reads back at once",
    (key) => {
      let environment: unknown = {
        id: 1,
        fields: {
          native_fields: [{ key: "email", label: "E-mail", view_option: "BOTH" }],
          custom_fields: [{ key: "input_12", id: 12, hide: 0, view_option: "BOTH" }],
        },
        fields_visibility: [{ field: "date_conclusion", view_option: "NONE" }],
      };
      for (const word of [...words, ...words.slice().reverse()]) {
        const fieldKey = key === "dateConclusion" ? "date_conclusion" : key;
        environment = withFieldVisibility(environment, fieldKey, word);
        const read = key.startsWith("input_")
          ? customFieldVisibility(12, environment)
          : nativeFieldVisibility(environment, key);
        expect(read).toBe(word);
      }
    },
  );

  it("leaves the other fields of the record as they were", () => {
    const before = {
      id: 1,
      name: "Produto",
      fields: {
        native_fields: [{ key: "phone", view_option: "CARD" }],
        custom_fields: [{ key: "input_3", id: 3, hide: 1, view_option: "ONLY_DETAIL" }],
      },
    };
    const after = withFieldVisibility(before, "input_4", "NONE");
    expect(after.name).toBe("Produto");
    expect(nativeFieldVisibility(after, "phone")).toBe("CARD");
    expect(customFieldVisibility(3, after)).toBe("DETAIL");
    expect(customFieldVisibility(4, after)).toBe("NONE");
    expect(before.fields.custom_fields).toHaveLength(1);
  });
});

describe("rows of the detail's field panel", () => {
  const row = (
    visibility: NativeVisibility,
    filled: boolean,
    hidesWhenEmpty = true,
  ): PanelRow & { name: string } => ({
    name: `${visibility}-${filled}`,
    visibility,
    filled,
    hidesWhenEmpty,
  });

  it.each([
    // visibility, filled, hides when empty, environment hides empty fields, shown
    ["BOTH", true, true, false, true],
    ["DETAIL", false, true, false, true],
    ["CARD", true, true, false, false],
    ["NONE", true, true, false, false],
    ["BOTH", false, true, true, false],
    ["BOTH", true, true, true, true],
    ["DETAIL", false, false, true, true],
    ["CARD", false, false, true, false],
  ] as const)(
    "%s, filled %s, hides when empty %s, hiding empty %s: shown %s",
    (visibility, filled, hides, hideEmpty, shown) => {
      expect(sectionRows([row(visibility, filled, hides)], hideEmpty, false).shown).toHaveLength(
        shown ? 1 : 0,
      );
    },
  );

  it("shows six rows until expanded, counting only the rows that would show", () => {
    const rows = [
      ...Array.from({ length: 8 }, (_, i) => ({ ...row("BOTH", i % 2 === 0), name: `r${i}` })),
      row("CARD", true),
    ];
    expect(sectionRows(rows, false, false)).toMatchObject({ more: 2 });
    expect(sectionRows(rows, false, false).shown.map((r) => r.name)).toEqual([
      "r0",
      "r1",
      "r2",
      "r3",
      "r4",
      "r5",
    ]);
    expect(sectionRows(rows, false, true)).toMatchObject({ more: 0 });
    expect(sectionRows(rows, false, true).shown).toHaveLength(8);
    // Hiding the four empty ones leaves four rows: nothing to expand.
    expect(sectionRows(rows, true, false)).toMatchObject({ more: 0 });
    expect(sectionRows(rows, true, false).shown.map((r) => r.name)).toEqual([
      "r0",
      "r2",
      "r4",
      "r6",
    ]);
  });
});
