import { describe, expect, it } from "vitest";
import { holdLeave, leaveIsHeld } from "./leaveGuard";

/** Whether a page leaving now would be asked first. */
function leavingAsks(): boolean {
  const event = new Event("beforeunload", { cancelable: true }) as BeforeUnloadEvent;
  window.dispatchEvent(event);
  return event.defaultPrevented;
}

describe("holding the page", () => {
  it("asks while any hold is kept, and stops once the last one is released", () => {
    expect(leavingAsks()).toBe(false);
    const save = holdLeave();
    const upload = holdLeave();
    save();
    // Releasing twice must not let go of someone else's hold.
    save();
    expect(leaveIsHeld()).toBe(true);
    expect(leavingAsks()).toBe(true);
    upload();
    expect(leaveIsHeld()).toBe(false);
    expect(leavingAsks()).toBe(false);
  });
});
