import { describe, expect, it } from "vitest";
import { createColumnsInOrder, type NewColumn } from "./columnRequests";

const scope = { enterprise_id: 1, environment_id: 2 };
const columnOf = (name: string): NewColumn => ({ ...scope, name, color: "#000000", photo: null });

describe("new columns created in order", () => {
  it.each([
    { refused: [], sent: ["A", "B", "C"], left: [] },
    // A refusal in the middle keeps it and the rows after it, unsent, for another try.
    { refused: ["B"], sent: ["A", "B"], left: ["B", "C"] },
    { refused: ["A", "C"], sent: ["A"], left: ["A", "B", "C"] },
    { refused: ["C"], sent: ["A", "B", "C"], left: ["C"] },
  ])("refusing $refused", async ({ refused, sent, left }) => {
    const calls: string[] = [];
    let running = 0;
    const create = async (column: NewColumn) => {
      // One at a time: the service places each new column after those before it.
      expect(running).toBe(0);
      running += 1;
      calls.push(column.name);
      await Promise.resolve();
      running -= 1;
      if (refused.includes(column.name)) throw { status: 422, message: "recusada" };
    };
    const result = await createColumnsInOrder(["A", "B", "C"], columnOf, create);
    expect(calls).toEqual(sent);
    expect(result.left).toEqual(left);
    expect(result.failure).toEqual(left.length > 0 ? { status: 422, message: "recusada" } : null);
  });
});
