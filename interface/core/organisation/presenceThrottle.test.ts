import { describe, expect, it } from "vitest";
import { PresenceThrottle } from "./presenceThrottle";

const A = "11111111-1111-4111-8111-111111111111";
const B = "22222222-2222-4222-8222-222222222222";

describe("PresenceThrottle", () => {
  it.each([
    { name: "first report goes out", reports: [[A, 0]], sent: [true] },
    {
      name: "same organisation within 5 s is dropped",
      reports: [
        [A, 0],
        [A, 4999],
      ],
      sent: [true, false],
    },
    {
      name: "same organisation at 5 s goes out",
      reports: [
        [A, 0],
        [A, 5000],
      ],
      sent: [true, true],
    },
    {
      name: "another organisation goes out at once",
      reports: [
        [A, 0],
        [B, 1],
      ],
      sent: [true, true],
    },
    {
      name: "coming back to the first one is a new report",
      reports: [
        [A, 0],
        [B, 1],
        [A, 2],
      ],
      sent: [true, true, true],
    },
    {
      name: "dropped reports do not extend the window",
      reports: [
        [A, 0],
        [A, 3000],
        [A, 5000],
      ],
      sent: [true, false, true],
    },
  ] as Array<{ name: string; reports: Array<[string, number]>; sent: boolean[] }>)(
    "$name",
    ({ reports, sent }) => {
      const throttle = new PresenceThrottle();
      expect(reports.map(([uuid, at]) => throttle.admit(uuid, at))).toEqual(sent);
    },
  );
});
