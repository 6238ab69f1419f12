// Colour theme on the document element: light by default, dark, or following the system.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";
import { readText, writeText } from "../storage";

export type ThemeChoice = "light" | "dark" | "system";
const THEME_KEY = "theme";

function storedTheme(): ThemeChoice {
  const value = readText("local", THEME_KEY);
  return value === "dark" || value === "system" ? value : "light";
}

function systemPrefersDark(): boolean {
  return (
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-color-scheme: dark)").matches
  );
}

function applyTheme(choice: ThemeChoice): void {
  const root = document.documentElement;
  const resolved = choice === "system" ? (systemPrefersDark() ? "dark" : "light") : choice;
  // Transitions are switched off for one frame so the whole page changes at once.
  root.classList.add("theme-switching");
  root.classList.remove("light", "dark");
  root.classList.add(resolved);
  root.style.colorScheme = resolved;
  requestAnimationFrame(() => root.classList.remove("theme-switching"));
}

const ThemeContext = createContext<{ theme: ThemeChoice; setTheme: (t: ThemeChoice) => void }>({
  theme: "light",
  setTheme: () => {},
});

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setThemeState] = useState<ThemeChoice>(storedTheme);
  const setTheme = useCallback((choice: ThemeChoice) => {
    writeText("local", THEME_KEY, choice);
    setThemeState(choice);
  }, []);

  useEffect(() => {
    applyTheme(theme);
    if (theme !== "system" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const follow = () => applyTheme("system");
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, [theme]);

  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export const useTheme = () => useContext(ThemeContext);
