// `/onboarding/enterprise` is both the set-up's naming step and the company registration page:
// the registration is the one opened with `is_new_enterprise` (in the navigation state, or in
// the query of a link).

/** The flag the opening page passed, or null when it passed none (then it is the set-up step). */
export function registrationFlag(state: unknown, search: string): boolean | null {
  const fromState = (state as { is_new_enterprise?: unknown } | null)?.is_new_enterprise;
  if (typeof fromState === "boolean") return fromState;
  const fromQuery = new URLSearchParams(search).get("is_new_enterprise");
  if (fromQuery === "true" || fromQuery === "1") return true;
  if (fromQuery === "false" || fromQuery === "0") return false;
  return null;
}
