import { describe, expect, it } from "vitest";
import { holdLeave, holdWhile, leaveIsHeld, saveHold } from "./leaveGuard";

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

  it("holds for the length of a piece of work, and lets go when it fails", async () => {
    let answer: () => void = () => {};
    const running = holdWhile(() => new Promise<void>((done) => (answer = done)));
    expect(leaveIsHeld()).toBe(true);
    answer();
    await running;
    expect(leaveIsHeld()).toBe(false);
    await expect(holdWhile(() => Promise.reject(new Error("500")))).rejects.toThrow("500");
    expect(leaveIsHeld()).toBe(false);
  });
});

describe("an editor's saves", () => {
  it("hold the page from the first change until its save has returned", async () => {
    const saves = saveHold();
    saves.changed();
    expect(leaveIsHeld()).toBe(true);
    let answer: () => void = () => {};
    const running = saves.track(new Promise<void>((done) => (answer = done)));
    saves.sent();
    // Sent but not answered: still held.
    expect(leaveIsHeld()).toBe(true);
    answer();
    await running;
    expect(leaveIsHeld()).toBe(false);
    // A failed save lets go too.
    saves.changed();
    await saves.track(Promise.reject(new Error("500"))).catch(() => undefined);
    saves.sent();
    expect(leaveIsHeld()).toBe(false);
  });
});
