// Plural forms: a count of exactly 1 takes the `_one` text and every other count `_other`, in
// both languages. The platform's Portuguese rule would call 0 (and 1,000,000 "many") otherwise,
// so the rule is replaced here, once, for every i18next instance the interface creates.
import type { i18n as I18n } from "i18next";

export function pluralCategory(count: number): "one" | "other" {
  return count === 1 ? "one" : "other";
}

const cardinalRule = {
  select: (count: number) => pluralCategory(count),
  resolvedOptions: () => ({ pluralCategories: ["one", "other"] }),
};

interface RuleSource {
  getRule: (code: string, options?: { ordinal?: boolean }) => unknown;
}

/** Call after `init` has created the instance's services. */
export function installPluralRule(instance: I18n): void {
  const resolver = instance.services.pluralResolver as unknown as RuleSource;
  const platformRule = resolver.getRule.bind(resolver);
  resolver.getRule = (code, options = {}) =>
    options.ordinal ? platformRule(code, options) : cardinalRule;
}
