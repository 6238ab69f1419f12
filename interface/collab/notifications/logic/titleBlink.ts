// The window title while pushed notifications wait: every second it alternates between a count
// ("(1) Nova Notificação", "(3) Novas Notificações", "(99+) …") and the page's own title.

/** A title the blinking itself wrote (or a count left in front of a page's title). */
const LEADING_COUNT = /^\(\d+\+?\) /;

export function blinkingTitle(count: number): string {
  const shown = count >= 99 ? "99+" : String(count);
  return `(${shown}) ${count === 1 ? "Nova Notificação" : "Novas Notificações"}`;
}

/** The page's title without a leading count. */
export function withoutCount(title: string): string {
  return title.replace(LEADING_COUNT, "");
}

/** Whether a title is one the pages set (and so the one to restore), not one of the blinking. */
export function isPageTitle(title: string): boolean {
  return !/Notificaç(ão|ões)/.test(title) && !title.includes("🔔") && !LEADING_COUNT.test(title);
}

/** Blinking never starts on a conversation page: the messages are in front of the user. */
export function isChatRoute(pathname: string): boolean {
  return pathname.includes("/chat");
}

/**
 * The blinking of one window: start (unless already running), stop (restoring the remembered
 * title), and page title changes remembered while it runs. `setTitle`/`getTitle` are the
 * document's; the timer functions are the window's (fake ones in tests).
 */
export class TitleBlinker {
  private timer: ReturnType<typeof setInterval> | null = null;
  private remembered = "";
  private showingCount = false;

  constructor(
    private readonly getTitle: () => string,
    private readonly setTitle: (title: string) => void,
    private readonly count: () => number,
  ) {}

  get running(): boolean {
    return this.timer !== null;
  }

  start(pathname: string): void {
    if (this.timer !== null || isChatRoute(pathname)) return;
    const current = this.getTitle();
    if (isPageTitle(withoutCount(current)) && !current.includes("🔔")) {
      this.remembered = withoutCount(current);
    }
    this.showingCount = false;
    this.timer = setInterval(() => this.flip(), 1000);
  }

  stop(): void {
    if (this.timer === null) return;
    clearInterval(this.timer);
    this.timer = null;
    this.showingCount = false;
    this.setTitle(this.remembered);
  }

  /** A title the page set (seen by a title observer): remembered when it is the page's own. */
  observe(title: string): void {
    if (isPageTitle(title)) this.remembered = title;
  }

  private flip(): void {
    this.showingCount = !this.showingCount;
    this.setTitle(this.showingCount ? blinkingTitle(this.count()) : this.remembered);
  }
}
