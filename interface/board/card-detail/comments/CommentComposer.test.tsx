// Choosing a mention: the caret lands after it before the next key press, so what the user types
// on goes there, in order.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { CommentComposer, EMPTY_COMPOSER, type ComposerValue } from "./CommentComposer";

const MEMBERS = [{ id: 3, name: "Marcos Membro" }];

function Field() {
  const [value, setValue] = useState<ComposerValue>(EMPTY_COMPOSER);
  return (
    <CommentComposer
      value={value}
      onChange={setValue}
      onSubmit={() => {}}
      users={MEMBERS}
      busy={false}
      progress={null}
      submitLabel="Enviar"
    />
  );
}

/** Puts `text` in the field with the caret at `caret`, as typing there would. */
function typeInto(field: HTMLTextAreaElement, text: string, caret: number) {
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
  setter?.call(field, text);
  field.setSelectionRange(caret, caret);
  fireEvent.input(field);
}

afterEach(cleanup);

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

describe("choosing a mention", () => {
  it.each([
    ["at the end of the text", "Revise, @Marc", 13, "Revise, @Marcos Membro ", "por favor."],
    ["in the middle of the text", "Oi @Mar, tudo bem?", 7, "Oi @Marcos Membro , tudo bem?", "e"],
  ])(
    "%s puts the caret right after it, before the next key",
    async (_where, typed, caret, chosen, more) => {
      render(<Field />);
      const field = screen.getByTestId<HTMLTextAreaElement>("comment-text");
      field.focus();
      typeInto(field, typed, caret);
      fireEvent.mouseDown(screen.getByRole("option", { name: /Marcos Membro/ }));

      expect(field.value).toBe(chosen);
      const after = chosen.indexOf("Membro ") + "Membro ".length;
      expect([field.selectionStart, field.selectionEnd]).toEqual([after, after]);
      expect(document.activeElement).toBe(field);

      // Typing on at once, before the next frame: it lands after the mention and stays in order.
      const at = field.selectionStart;
      typeInto(field, field.value.slice(0, at) + more + field.value.slice(at), at + more.length);
      await nextFrame();
      await nextFrame();
      expect(field.value).toBe(chosen.slice(0, after) + more + chosen.slice(after));
      expect(field.selectionStart).toBe(after + more.length);
    },
  );
});
