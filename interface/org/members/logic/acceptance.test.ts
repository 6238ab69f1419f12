import { describe, expect, it } from "vitest";
import type { ServiceError } from "../../../core/api/errors";
import { acceptStep, acceptedByReference, linkStep } from "./acceptance";

const UUID = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
const ORG = { uuid: "6f1dfb4c-faff-4603-903c-3111fd85bb71", name: "Vorn Demo" };
const failure = (status: number, message: string): { error: ServiceError } => ({
  error: { status, message },
});

describe("the invitation link", () => {
  it.each([
    { uuid: UUID, signedIn: false, step: { kind: "sign-up", to: `/sign-up?invite=${UUID}` } },
    { uuid: UUID, signedIn: true, step: { kind: "accept" } },
    { uuid: "", signedIn: true, step: { kind: "invalid" } },
    { uuid: undefined, signedIn: false, step: { kind: "invalid" } },
    { uuid: "  ", signedIn: false, step: { kind: "invalid" } },
  ])("$uuid, signed in: $signedIn", ({ uuid, signedIn, step }) => {
    expect(linkStep(uuid, signedIn)).toEqual(step);
  });
});

describe("after accepting", () => {
  it.each([
    {
      what: "the invited organisation opens",
      outcome: { reply: { invited_enterprise: ORG } },
      step: { kind: "open", enterprise: ORG, to: `/c/${ORG.uuid}` },
    },
    {
      what: "an answer with `enterprise` only opens it too",
      outcome: { reply: { enterprise: ORG } },
      step: { kind: "open", enterprise: ORG, to: `/c/${ORG.uuid}` },
    },
    {
      what: "`invited_enterprise` wins over `enterprise`",
      outcome: { reply: { invited_enterprise: ORG, enterprise: { uuid: "other" } } },
      step: { kind: "open", enterprise: ORG, to: `/c/${ORG.uuid}` },
    },
    {
      what: "no organisation in the answer asks the reference",
      outcome: { reply: { success: true, invited_enterprise: { name: "no uuid" } } },
      step: { kind: "ask-last-enterprise", toast: false },
    },
    {
      what: "a lost answer asks the reference, with the success toast",
      outcome: failure(500, "Network Error"),
      step: { kind: "ask-last-enterprise", toast: true },
    },
    {
      what: "a refusal shows its message and goes home",
      outcome: failure(422, "Este convite expirou."),
      step: { kind: "fail", message: "Este convite expirou.", to: "/" },
    },
    {
      what: "a refusal without a message shows the fixed text",
      outcome: failure(403, ""),
      step: { kind: "fail", message: "Erro ao aceitar convite.", to: "/" },
    },
  ])("$what", ({ outcome, step }) => {
    expect(acceptStep(outcome)).toEqual(step);
  });

  it.each([
    { reference: { invite_accepted: true, invited_enterprise: ORG }, opens: ORG },
    { reference: { invite_accepted: false, invited_enterprise: ORG }, opens: null },
    { reference: { invite_accepted: true, invited_enterprise: null }, opens: null },
    { reference: {}, opens: null },
  ])("the reference $reference opens $opens", ({ reference, opens }) => {
    expect(acceptedByReference(reference)).toEqual(opens);
  });
});
