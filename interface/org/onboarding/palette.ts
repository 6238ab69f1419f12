// The named colours of the first environment and its stages.
export const PALETTE: Record<string, string> = {
  roxo: "#7c3aed",
  violeta: "#9333ea",
  azul: "#2563eb",
  cau: "#0284c7",
  ciano: "#0891b2",
  "verde-agua": "#0d9488",
  verde: "#16a34a",
  lima: "#65a30d",
  amarelo: "#ca8a04",
  ambar: "#d97706",
  laranja: "#ea580c",
  vermelho: "#dc2626",
  rosa: "#db2777",
  fucsia: "#c026d3",
  indigo: "#4f46e5",
  coral: "#e11d48",
  slate: "#475569",
  cinza: "#4b5563",
  zinco: "#52525b",
  grafite: "#57534e",
};

/** The hex of a palette name; anything else is sent as it is. */
export function colourHex(name: string): string {
  return PALETTE[name] ?? name;
}

export function randomPaletteName(): string {
  const names = Object.keys(PALETTE);
  return names[Math.floor(Math.random() * names.length)];
}
