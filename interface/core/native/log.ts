// The log bridge: every line goes to the console; inside the host it also reaches the host's
// log file. Logging never throws.
import { isInsideHost } from "./bridge";

export type LogLevel = "info" | "error";

const HOST_LEVEL: Record<LogLevel, number> = { info: 3, error: 5 };

type BridgeModule = typeof import("./bridge");
let bridgeModule: Promise<BridgeModule> | null = null;

const V8_FRAME = /^at (?:(.*?) \()?(.+?):(\d+):(\d+)\)?$/;
const JSC_FRAME = /^(.*?)@(.+?):(\d+):(\d+)$/;

/**
 * "name@file:line:column" of frame `index` of a V8 or JavaScriptCore stack (0 is the function
 * that made the stack), "<anonymous>" standing for a function without a name. Empty when the
 * stack does not have that frame.
 */
export function callerLocation(stack: string | undefined, index: number): string {
  const frames = (stack ?? "")
    .split("\n")
    .map((line) => line.trim())
    .map((line) => V8_FRAME.exec(line) ?? JSC_FRAME.exec(line))
    .filter((match): match is RegExpExecArray => match !== null);
  const frame = frames[index];
  if (!frame) return "";
  const [, name, file, line, column] = frame;
  return `${name || "<anonymous>"}@${file}:${line}:${column}`;
}

export function log(level: LogLevel, message: string): void {
  if (level === "error") console.error(message);
  else console.log(message);
  if (!isInsideHost()) return;
  const location = callerLocation(new Error().stack, 1);
  bridgeModule ??= import("./bridge");
  bridgeModule
    .then(({ invoke }) =>
      invoke("plugin:log|log", {
        level: HOST_LEVEL[level],
        message,
        location,
        file: undefined,
        line: undefined,
        keyValues: undefined,
      }),
    )
    .catch(() => {});
}
