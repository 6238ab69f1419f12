// Requests of the guided set-up: each returns the reply body or throws the service error record.
import { api } from "../../../core/api/client";
import { bodyOf } from "../../../core/api/request";
import type { Enterprise } from "../../../core/organisation/types";
import type { InviteRole } from "../state";

/** The image stays a preview: this service keeps no organisation pictures from the set-up. */
export async function nameWorkspace(name: string): Promise<Enterprise | null> {
  const form = new FormData();
  if (name.trim() !== "") form.append("name", name.trim());
  const body = await bodyOf(api.put<{ enterprise?: Enterprise }>("onboarding/enterprise", form));
  return body?.enterprise ?? null;
}

export function inviteMembers(invites: { email: string; role: InviteRole }[]): Promise<unknown> {
  return bodyOf(api.post("onboarding/members/invite", { invites }));
}

export function skipInvite(): Promise<unknown> {
  return bodyOf(api.post("onboarding/skip-invite"));
}

export interface FirstEnvironment {
  name: string;
  color: string;
  photo?: string;
  pipelines: ({ name: string; sort: number } & ({ photo: string } | { color: string }))[];
}

export async function createFirstEnvironment(
  input: FirstEnvironment,
): Promise<{ uuid?: string } | null> {
  const body = await bodyOf(
    api.put<{ environment?: { uuid?: string } }>("onboarding/environment", input),
  );
  return body?.environment ?? null;
}

export function completeOnboarding(): Promise<unknown> {
  return bodyOf(api.post("onboarding/complete"));
}

export async function registerCompany(input: {
  name: string;
  description: string;
  userId: number | null | undefined;
  isNewEnterprise: boolean;
}): Promise<Enterprise> {
  const body = await bodyOf(
    api.post<{ enterprise?: Enterprise } & Partial<Enterprise>>("/enterprise", {
      name: input.name,
      user_id: input.userId ?? 0,
      description: input.description,
      photo: "",
      links: "",
      is_new_enterprise: input.isNewEnterprise,
    }),
  );
  return body.enterprise ?? (body as Enterprise);
}
