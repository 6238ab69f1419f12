// The desktop window under test: the demo service on the port its interface has compiled in, a
// private session bus, an isolated home and the window itself, driven through the host's driver.
import {
  HostDriver,
  isolatedHome,
  startSessionBus,
  waitFor,
  type HostHome,
  type SessionBus,
} from "../host/e2e/harness";
import { DEFAULT_PORT, startService, type RunningService } from "./service";

// React tracks input values itself; a script must go through the native setter and an input
// event for the form state to see what was "typed".
const FILL = `
  const [selector, value] = args;
  const input = document.querySelector(selector);
  if (!input) return false;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;

export interface DesktopWindow {
  service: RunningService;
  bus: SessionBus;
  home: HostHome;
  driver: HostDriver;
  close(): Promise<void>;
}

/** `dataDir`: the service's data directory, kept when it stops (so a test can start it again). */
export async function openDesktopWindow(
  options: { dataDir?: string } = {},
): Promise<DesktopWindow> {
  let service: RunningService | undefined;
  let bus: SessionBus | undefined;
  let home: HostHome | undefined;
  let driver: HostDriver | undefined;
  const close = async () => {
    await driver?.stop();
    bus?.stop();
    home?.remove();
    await service?.stop();
  };
  try {
    service = await startService({ seedDemo: true, port: DEFAULT_PORT, dataDir: options.dataDir });
    bus = await startSessionBus();
    home = isolatedHome(bus.address);
    driver = await HostDriver.start(home);
    await driver.launch();
  } catch (error) {
    await close();
    throw error;
  }
  return { service, bus, home, driver, close };
}

// Fills the sign-in form of the window's sign-in page and sends it.
export async function signInInWindow(driver: HostDriver, email: string, password: string) {
  await waitFor(() => driver.run<boolean>(FILL, "#login-email", email), "the e-mail field");
  await driver.run<boolean>(FILL, "#login-password", password);
  await driver.execute(`document.querySelector('form button[type="submit"]').click()`);
}

// Signs in through the window's form and resolves once the session's token is stored, so that
// what the test opens next is opened signed in.
export async function signInToSession(driver: HostDriver, email: string, password: string) {
  await signInInWindow(driver, email, password);
  await waitFor(
    () => driver.execute<boolean>("return window.localStorage.getItem('token') !== null"),
    "the session",
  );
}
