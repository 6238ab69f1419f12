// Chat times, in Brazilian Portuguese whatever the interface language (fixed texts).
import { format, isToday, isYesterday } from "date-fns";
import { ptBR } from "date-fns/locale";

const pt = { locale: ptBR };

export function dayHeading(iso: string): string {
  const date = new Date(iso);
  if (isToday(date)) return "Hoje";
  if (isYesterday(date)) return "Ontem";
  return format(date, "dd 'de' MMMM 'de' yyyy", pt);
}

export function groupTime(iso: string): string {
  const date = new Date(iso);
  if (isToday(date)) return format(date, "HH:mm", pt);
  if (isYesterday(date)) return `Ontem às ${format(date, "HH:mm", pt)}`;
  return format(date, "dd MMM, HH:mm", pt);
}

export function shortTime(iso: string): string {
  return format(new Date(iso), "HH:mm", pt);
}

export function resultTime(iso: string): string {
  const date = new Date(iso);
  if (isToday(date)) return `Hoje às ${format(date, "HH:mm", pt)}`;
  if (isYesterday(date)) return `Ontem às ${format(date, "HH:mm", pt)}`;
  return format(date, "dd 'de' MMM 'às' HH:mm", pt);
}

export function quickSearchTime(iso: string): string {
  return format(new Date(iso), "dd/MM HH:mm", pt);
}

export function fileDate(iso: string): string {
  return format(new Date(iso), "dd/MM/yyyy", pt);
}
