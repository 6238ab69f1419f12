// Native notifications: inside the host through its notification commands (the route of the
// newest one waits in local storage until the window gains focus); in a plain browser through
// the page's Notification facility, a click focusing the window and opening the route.
import { invoke, isInsideHost } from "../../../core/native/bridge";
import { log } from "../../../core/logging";
import { readText } from "../../../core/storage";

export const PENDING_ROUTE_KEY = "notification_pending_route";

export interface NativeMessage {
  title: string;
  body: string;
  route?: string;
}

type Permission = "unknown" | "granted" | "denied";
let permission: Permission = "unknown";

function browserNotification(): typeof Notification | undefined {
  return typeof window !== "undefined" && "Notification" in window ? window.Notification : undefined;
}

/** Learned once, then reused; learned again only while unknown. */
export async function learnPermission(): Promise<boolean> {
  if (permission !== "unknown") return permission === "granted";
  try {
    if (isInsideHost()) {
      const pageState = browserNotification()?.permission;
      if (pageState === "granted" || pageState === "denied") {
        permission = pageState;
      } else {
        const granted = await invoke<boolean>("plugin:notification|is_permission_granted");
        if (granted === true) {
          permission = "granted";
        } else {
          const answer = await invoke<string>("plugin:notification|request_permission");
          permission = answer === "granted" ? "granted" : answer === "denied" ? "denied" : "unknown";
        }
      }
    } else {
      const facility = browserNotification();
      if (!facility) return false;
      const state =
        facility.permission === "default" ? await facility.requestPermission() : facility.permission;
      permission = state === "granted" ? "granted" : state === "denied" ? "denied" : "unknown";
    }
  } catch (error) {
    log("error", `[notifications] permission unknown: ${String(error)}`);
  }
  return permission === "granted";
}

/** Shows one native notification; a failure is only logged. */
export async function showNative(
  message: NativeMessage,
  open: (route: string) => void,
): Promise<void> {
  try {
    if (!(await learnPermission())) {
      log("info", `[notifications] native notification not permitted: ${message.title}`);
      return;
    }
    if (isInsideHost()) {
      if (message.route) localStorage.setItem(PENDING_ROUTE_KEY, message.route);
      await invoke("plugin:notification|notify", { title: message.title, body: message.body });
      return;
    }
    const facility = browserNotification();
    if (!facility) return;
    const shown = new facility(message.title, { body: message.body, icon: "/logo.svg" });
    shown.onclick = () => {
      window.focus();
      if (message.route) open(message.route);
      shown.close();
    };
  } catch (error) {
    log("error", `[notifications] native notification failed: ${String(error)}`);
  }
}

/** The route of the newest native notification, taken (the key is emptied). */
export function takePendingRoute(): string | null {
  const route = readText("local", PENDING_ROUTE_KEY);
  try {
    localStorage.removeItem(PENDING_ROUTE_KEY);
  } catch {
    // A storage that refuses leaves the key; the route still opens once now.
  }
  return route;
}

/** Tests only: forget the learned permission. */
export function resetPermissionForTests(): void {
  permission = "unknown";
}
