// Tagged log lines of the interface; inside the host they also reach its log file.
import { isServiceError } from "./api/errors";
import { log } from "./native/log";

export { log };

/** A short text for whatever a failure was, for a log line. */
export function describe(failure: unknown): string {
  if (isServiceError(failure)) return `${failure.status} ${failure.message}`;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
