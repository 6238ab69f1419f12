// Card priorities: four Portuguese words, each with its label key and colours.
import { foldText } from "./values";

export type Priority = "Urgente" | "Alta" | "Média" | "Baixa";

export interface PriorityStyle {
  value: Priority;
  labelKey: string;
  colour: string;
  /** Border of the badge in subtask rows (filled with it at 10 % opacity). */
  border: string;
}

export const PRIORITIES: readonly PriorityStyle[] = [
  { value: "Urgente", labelKey: "Urgent", colour: "#6366f1", border: "#3f51b5" },
  { value: "Alta", labelKey: "High", colour: "#ef4444", border: "#f44336" },
  { value: "Média", labelKey: "Medium", colour: "#eab308", border: "#ffeb3b" },
  { value: "Baixa", labelKey: "Low", colour: "#22c55e", border: "#4caf50" },
];

/** No priority: a dashed grey circle with this border. */
export const NO_PRIORITY_BORDER = "#9ca3af";

const BY_PLAIN_NAME: Record<string, Priority> = {
  urgente: "Urgente",
  alta: "Alta",
  media: "Média",
  baixa: "Baixa",
};

/** "MÉDIA", " media " and "Média" all read "Média"; empty is no priority; unknown stays. */
export function normalisePriority(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  if (text === "") return null;
  return BY_PLAIN_NAME[foldText(text)] ?? text;
}

export function priorityStyle(value: unknown): PriorityStyle | null {
  const priority = normalisePriority(value);
  return PRIORITIES.find((entry) => entry.value === priority) ?? null;
}
