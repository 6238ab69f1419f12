import { describe, expect, it } from "vitest";
import { serviceFieldErrors } from "./fieldErrors";

describe("sign-up field errors from the service", () => {
  it.each([
    [
      "listed in error.fields",
      { status: 422, message: "m", error: { fields: [{ field: "email", error: "Em uso" }] } },
      { email: "Em uso" },
    ],
    [
      "validation map in errors",
      { status: 422, message: "m", errors: { password: ["Fraca", "Curta"], name: ["Vazio"] } },
      { password: "Fraca", name: "Vazio" },
    ],
    [
      "confirmation maps to its field",
      { status: 422, message: "m", errors: { password_confirmation: ["Diferente"] } },
      { confirm: "Diferente" },
    ],
    ["unknown field only", { status: 422, message: "m", errors: { captcha: ["x"] } }, null],
    ["no field errors", { status: 500, message: "m" }, null],
    ["not an error record", new Error("x"), null],
  ])("%s", (_label, failure, expected) => {
    expect(serviceFieldErrors(failure)).toEqual(expected);
  });
});
