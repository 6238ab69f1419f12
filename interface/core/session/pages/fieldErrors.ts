// Validation messages of a failed sign-up, mapped onto the form's fields.
import { isServiceError } from "../../api/errors";

export type SignUpField = "name" | "email" | "password" | "confirm";
type Errors = Partial<Record<SignUpField, string>>;

const FORM_FIELD: Record<string, SignUpField> = {
  name: "name",
  email: "email",
  password: "password",
  password_confirmation: "confirm",
};

/**
 * Field errors of a failed sign-up: `error.fields` = [{ field, error }], or the usual
 * validation map `errors` = { field: [messages] }. Null when none names a field of the form.
 */
export function serviceFieldErrors(failure: unknown): Errors | null {
  if (!isServiceError(failure)) return null;
  const out: Errors = {};
  const listed = (failure.error as { fields?: unknown } | undefined)?.fields;
  if (Array.isArray(listed)) {
    for (const entry of listed) {
      const { field, error } = (entry ?? {}) as { field?: unknown; error?: unknown };
      const key = typeof field === "string" ? FORM_FIELD[field] : undefined;
      if (key && typeof error === "string") out[key] ??= error;
    }
  }
  for (const [field, messages] of Object.entries(failure.errors ?? {})) {
    const key = FORM_FIELD[field];
    const first = Array.isArray(messages) ? messages.find((m) => typeof m === "string") : undefined;
    if (key && first) out[key] ??= first;
  }
  return Object.keys(out).length > 0 ? out : null;
}
