// Texts that carry <strong> markup (the chat's empty-conversation texts) rendered as markup.
// The template is split before the values go in, so a name holding "<" stays plain text.
import { Fragment, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

export interface MarkupPiece {
  text: string;
  strong: boolean;
}

/** Splits a template at its <strong> tags and fills `{{name}}` placeholders in each piece. */
export function markupPieces(template: string, values: Record<string, string> = {}): MarkupPiece[] {
  const fill = (text: string) =>
    text.replace(/\{\{\s*([\w.-]+)\s*\}\}/g, (whole, name: string) => values[name] ?? whole);
  return template
    .split(/(<strong>[\s\S]*?<\/strong>)/)
    .filter((part) => part !== "")
    .map((part) => {
      const strong = /^<strong>[\s\S]*<\/strong>$/.test(part);
      return { text: fill(strong ? part.slice(8, -9) : part), strong };
    });
}

export function MarkupText({
  i18nKey,
  values,
}: {
  i18nKey: string;
  values?: Record<string, string>;
}) {
  const { t } = useTranslation();
  const template = t(i18nKey, { skipInterpolation: true });
  const nodes: ReactNode[] = markupPieces(template, values).map((piece, index) =>
    piece.strong ? (
      <strong key={index}>{piece.text}</strong>
    ) : (
      <Fragment key={index}>{piece.text}</Fragment>
    ),
  );
  return <>{nodes}</>;
}
