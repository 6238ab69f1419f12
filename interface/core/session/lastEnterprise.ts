// The organisation the user last worked in, from whichever field the service filled.
import { isUuid } from "../uuid";
import type { EnterpriseRef } from "./types";

export interface LastEnterprise {
  uuid: string | null;
  id: number | null;
  invite_accepted?: boolean;
  invited_enterprise?: EnterpriseRef | null;
}

type Loose = Record<string, unknown>;

function asRecord(value: unknown): Loose {
  return typeof value === "object" && value !== null ? (value as Loose) : {};
}

function text(value: unknown): string | null {
  return typeof value === "string" ? value.trim() : null;
}

function positiveNumber(value: unknown): number | null {
  if (typeof value === "boolean" || value === null || value === undefined) return null;
  if (typeof value === "string" && value.trim() === "") return null;
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : null;
}

export function normaliseLastEnterprise(reply: unknown): LastEnterprise {
  const body = asRecord(reply);
  const user = asRecord(body.user);
  const enterprise = asRecord(body.enterprise);
  const uuidCandidates = [
    body.last_enterprise_uuid,
    body.current_enterprise_uuid,
    enterprise.uuid,
    user.last_enterprise_uuid,
    user.current_enterprise_uuid,
    typeof user.current_enterprise === "string" ? user.current_enterprise : null,
    typeof body.current_enterprise === "string" ? body.current_enterprise : null,
  ];
  const uuid = uuidCandidates.map(text).find((candidate) => isUuid(candidate)) ?? null;
  let id: number | null = null;
  if (uuid === null) {
    id = positiveNumber(user.current_enterprise) ?? positiveNumber(body.current_enterprise);
  }
  const result: LastEnterprise = { uuid, id };
  if (body.invite_accepted !== undefined) result.invite_accepted = body.invite_accepted === true;
  if (body.invited_enterprise !== undefined) {
    result.invited_enterprise = (body.invited_enterprise as EnterpriseRef | null) ?? null;
  }
  return result;
}
