// The size of a file as it is shown next to its name.

/** Whole bytes + " B" below 1024, then KB, MB, GB with one decimal (base 1024). */
export function formatSize(bytes: number | null | undefined): string {
  const size = Math.max(0, bytes ?? 0);
  if (size < 1024) return `${Math.round(size)} B`;
  const units = ["KB", "MB", "GB"];
  let value = size / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}
