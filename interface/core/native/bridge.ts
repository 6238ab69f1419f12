// The page side of the native host bridge. Inside the host, the host injects `window.__VORN__`
// before any page script runs; in a plain browser it is absent and every native feature is
// skipped or replaced by its web counterpart.

export type InvokeArgs = Record<string, unknown>;

interface HostBridge {
  invoke(cmd: string, args?: InvokeArgs): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __VORN__?: HostBridge;
  }
}

function hostBridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__VORN__;
}

export function isInsideHost(): boolean {
  return hostBridge() !== undefined;
}

export class NotInsideHostError extends Error {
  constructor() {
    super("not running inside the Vorn host");
    this.name = "NotInsideHostError";
  }
}

/**
 * Calls a native command by name ("plugin:store|load") with a JSON argument object. Resolves
 * with the command's JSON reply; rejects with the host's error string (a refused or failed
 * command), or with NotInsideHostError outside the host.
 */
export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new NotInsideHostError();
  return (await bridge.invoke(cmd, args)) as T;
}

/**
 * A stream of messages from a native command back to the page (download progress, for
 * example). Pass it inside the command's arguments; it serialises to its callback id.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    const bridge = hostBridge();
    if (!bridge) throw new NotInsideHostError();
    this.onmessage = onmessage;
    this.id = bridge.transformCallback((payload) => this.onmessage(payload as T));
  }

  close(): void {
    hostBridge()?.unregisterCallback(this.id);
  }

  toJSON(): { __vornChannel: number } {
    return { __vornChannel: this.id };
  }
}

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

/** Window focus and blur of the host window, and store changes. */
export const HostEvents = {
  windowFocus: "window://focus",
  windowBlur: "window://blur",
  storeChange: "store://change",
  dragDrop: "window://drag-drop",
} as const;

/** Listens to a host event; resolves with the function that stops listening. */
export async function listen<T>(
  event: string,
  handler: (event: HostEvent<T>) => void,
): Promise<() => Promise<void>> {
  const bridge = hostBridge();
  if (!bridge) throw new NotInsideHostError();
  const callback = bridge.transformCallback((payload) => handler(payload as HostEvent<T>));
  const eventId = await invoke<number>("plugin:event|listen", { event, handler: callback });
  return async () => {
    bridge.unregisterCallback(callback);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}
