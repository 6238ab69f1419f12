// The pattern of every feature's request function: call the client, hand back the reply body,
// throw the service error record on failure.
import { toServiceError } from "./errors";
import type { Reply } from "./client";

export async function bodyOf<T>(call: Promise<Reply<T>>): Promise<T> {
  try {
    return (await call).data;
  } catch (failure) {
    throw toServiceError(failure);
  }
}
