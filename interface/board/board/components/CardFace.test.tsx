// Faces take their texts from the board's shared translations and are memoised by what they
// show: a change of language must still draw every face again in the new language, with the
// same card record and nothing else changed.
import { act, cleanup, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { initReactI18next } from "react-i18next";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import type { CardPivot } from "../../../core/work/types";
import { CardFace } from "./CardFace";
import { FaceTextProvider } from "./faceText";

const TEXTS = {
  "pt-BR": {
    more_options: "Mais opções",
    add_responsibles: "Adicionar responsáveis",
    pending_text: "Pendente",
    subtasks_text: "Subtarefas",
    Low: "Baixa",
  },
  en: {
    more_options: "More options",
    add_responsibles: "Add responsible people",
    pending_text: "Pending",
    subtasks_text: "Subtasks",
    Low: "Low",
  },
};

beforeAll(async () => {
  await i18next.use(initReactI18next).init({
    lng: "pt-BR",
    fallbackLng: "pt-BR",
    resources: {
      "pt-BR": { translation: TEXTS["pt-BR"] },
      en: { translation: TEXTS.en },
    },
  });
});

afterEach(async () => {
  cleanup();
  await i18next.changeLanguage("pt-BR");
});

const item = {
  card_id: 7,
  card_pivot_id: 70,
  pipeline_id: 1,
  card: {
    id: 7,
    uuid: "0b7c2f0e-8c55-4f0e-9d55-3c1f7e1a0c07",
    title: "Revisar contrato",
    priority: "Baixa",
    subtasks_count: 2,
  },
} as unknown as CardPivot;

function Board() {
  return (
    <FaceTextProvider>
      <CardFace item={item} columnColour="#3b82f6" />
    </FaceTextProvider>
  );
}

describe("card face texts", () => {
  it("follows a change of language on a face whose card did not change", async () => {
    render(<Board />);
    const shown = () => ({
      menu: screen.getByTestId("card-menu").getAttribute("aria-label"),
      people: screen.getByTestId("responsible-picker").getAttribute("title"),
      status: document.querySelector(".face-status")?.getAttribute("title"),
      priority: document.querySelector(".face-priority")?.textContent,
      counter: document.querySelector(".face-counter")?.getAttribute("title"),
    });
    const expected = (language: "pt-BR" | "en") => ({
      menu: TEXTS[language].more_options,
      people: TEXTS[language].add_responsibles,
      status: TEXTS[language].pending_text,
      priority: TEXTS[language].Low,
      counter: TEXTS[language].subtasks_text,
    });
    expect(shown()).toEqual(expected("pt-BR"));
    await act(async () => {
      await i18next.changeLanguage("en");
    });
    expect(shown()).toEqual(expected("en"));
  });
});
