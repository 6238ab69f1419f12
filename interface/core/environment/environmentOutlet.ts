// What an environment's page offers the view inside it (the board, the other views): opening
// the environment's settings panel beside it.
import { useOutletContext } from "react-router";

export interface EnvironmentOutletContext {
  settingsOpen: boolean;
  toggleSettings: () => void;
}

const NONE: EnvironmentOutletContext = { settingsOpen: false, toggleSettings: () => {} };

export function useEnvironmentOutlet(): EnvironmentOutletContext {
  return useOutletContext<EnvironmentOutletContext | undefined>() ?? NONE;
}
