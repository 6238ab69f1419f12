// The title of the card whose fields are on screen, for the parts inside it that open other cards
// from it (a relation chip names the card it was opened from).
import { createContext, useContext } from "react";

const ShownCardTitleContext = createContext<string | null>(null);

export const ShownCardTitleProvider = ShownCardTitleContext.Provider;

export function useShownCardTitle(): string | null {
  return useContext(ShownCardTitleContext);
}
