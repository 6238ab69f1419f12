import { describe, expect, it } from "vitest";
import { initialUiState, UI_ACTION_FIELDS, uiReducer, type UiActionType } from "./uiState";

describe("UI-state store", () => {
  it.each(Object.keys(UI_ACTION_FIELDS) as UiActionType[])(
    "%s replaces exactly one field",
    (type) => {
      const payload = Symbol(type);
      const next = uiReducer(initialUiState, { type, payload });
      const changed = Object.keys(next).filter(
        (field) =>
          !Object.is(next[field as keyof typeof next], initialUiState[field as keyof typeof next]),
      );
      expect(changed).toEqual([UI_ACTION_FIELDS[type]]);
    },
  );

  it("no two actions share a field", () => {
    const fields = Object.values(UI_ACTION_FIELDS);
    expect(new Set(fields).size).toBe(fields.length);
  });

  it("an unknown action or an unchanged value keeps the same state object", () => {
    expect(uiReducer(initialUiState, { type: "NOPE" as UiActionType, payload: 1 })).toBe(
      initialUiState,
    );
    expect(uiReducer(initialUiState, { type: "SET_LOADING", payload: false })).toBe(initialUiState);
  });
});
