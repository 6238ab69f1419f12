// The one error value every request function throws, whatever went wrong underneath.
import { isAxiosError } from "axios";

export type FieldErrors = Record<string, string[]>;

export interface ServiceError {
  status: number;
  message: string;
  errors?: FieldErrors;
  /** A few operations answer `error` instead of `errors`. */
  error?: unknown;
}

export const UNKNOWN_ERROR_MESSAGE = "Erro desconhecido";

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

export function isServiceError(value: unknown): value is ServiceError {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as ServiceError).status === "number" &&
    typeof (value as ServiceError).message === "string"
  );
}

/** Turns whatever a request failed with into the service error record. */
export function toServiceError(failure: unknown): ServiceError {
  if (isServiceError(failure) && !isAxiosError(failure)) return failure;
  if (isAxiosError(failure)) {
    const response = failure.response;
    const body: unknown = response?.data;
    const record =
      typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
    const result: ServiceError = {
      // No reply at all (network failure, time-out, aborted) counts as 500.
      status: response?.status ?? 500,
      // The transport's own text ("Network Error", "timeout of …") is kept: callers tell a
      // failure to reach the service apart by it, for instance to retry.
      message: nonEmptyText(record.message) ?? nonEmptyText(failure.message) ?? UNKNOWN_ERROR_MESSAGE,
    };
    if (
      record.errors !== undefined &&
      typeof record.errors === "object" &&
      record.errors !== null
    ) {
      result.errors = record.errors as FieldErrors;
    }
    if (record.error !== undefined) result.error = record.error;
    return result;
  }
  const message = failure instanceof Error ? nonEmptyText(failure.message) : null;
  return { status: 500, message: message ?? UNKNOWN_ERROR_MESSAGE };
}

/** The messages of a field in `errors`, or of `error` when the operation uses that spelling. */
export function fieldMessages(error: ServiceError, field: string): string[] {
  const list = error.errors?.[field];
  return Array.isArray(list) ? list.filter((m): m is string => typeof m === "string") : [];
}
