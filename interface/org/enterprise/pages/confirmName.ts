/** The typed confirmation matches when both texts agree once trimmed; letter case counts. */
export function confirmsName(typed: string, name: string | null | undefined): boolean {
  const expected = (name ?? "").trim();
  return expected !== "" && typed.trim() === expected;
}
