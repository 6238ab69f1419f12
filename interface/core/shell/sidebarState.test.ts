import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { isSidebarToggle, readSidebarExpanded, writeSidebarExpanded } from "./sidebarState";

describe("sidebar state", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    [null, true],
    ["true", true],
    ["false", false],
    ["undefined", true],
  ])("stored %s reads as expanded=%s", (stored, expanded) => {
    if (stored !== null) localStorage.setItem("sidebar_state", stored);
    expect(readSidebarExpanded()).toBe(expanded);
  });

  it("writes local storage and a week-long cookie", () => {
    writeSidebarExpanded(false);
    expect(localStorage.getItem("sidebar_state")).toBe("false");
    expect(document.cookie).toContain("sidebar_state=false");
  });
});

describe("Cmd-B / Ctrl-B", () => {
  let target: HTMLElement;
  afterEach(() => {
    document.body.innerHTML = "";
  });

  function press(markup: string, init: KeyboardEventInit, handled = false) {
    document.body.innerHTML = markup;
    target = (document.querySelector("[data-target]") as HTMLElement) ?? document.body;
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    if (handled) event.preventDefault();
    target.dispatchEvent(event);
    return isSidebarToggle(event);
  }

  it.each([
    ["Cmd-B on the page", "<div data-target></div>", { key: "b", metaKey: true }, false, true],
    ["Ctrl-B on the page", "<div data-target></div>", { key: "B", ctrlKey: true }, false, true],
    ["plain B", "<div data-target></div>", { key: "b" }, false, false],
    ["Cmd-K", "<div data-target></div>", { key: "k", metaKey: true }, false, false],
    ["already handled", "<div data-target></div>", { key: "b", metaKey: true }, true, false],
    ["in an input", "<input data-target>", { key: "b", metaKey: true }, false, false],
    [
      "in a text area",
      "<textarea data-target></textarea>",
      { key: "b", metaKey: true },
      false,
      false,
    ],
    ["in a select", "<select data-target></select>", { key: "b", ctrlKey: true }, false, false],
    [
      "in a text box",
      '<div role="textbox"><span data-target></span></div>',
      { key: "b", metaKey: true },
      false,
      false,
    ],
    [
      "in a rich-text editor",
      '<div contenteditable="true"><p data-target></p></div>',
      { key: "b", metaKey: true },
      false,
      false,
    ],
    [
      "while a card description editor is open elsewhere",
      "<div data-target></div><div data-card-description-editor></div>",
      { key: "b", metaKey: true },
      false,
      false,
    ],
  ])("%s", (_label, markup, init, handled, toggles) => {
    expect(press(markup, init, handled)).toBe(toggles);
  });
});
