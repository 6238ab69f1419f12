// Members and invitations in Chromium against the real local service: an owner invites two
// addresses at once; one signs up from the mailed link and lands in the organisation, the other,
// already signed in elsewhere, sees the invitation live; the owner then makes the newcomer a
// manager and removes them with a transfer of their cards, which their own window learns live.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  repoRoot,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { openPage, pt, readOutbox, signedInPage, uniqueEmail, waitForMailLink } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");

interface Enterprise {
  id: number;
  uuid: string;
}
interface Account {
  token: string;
  id: number;
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: Account;
const contexts: BrowserContext[] = [];
const newcomer = uniqueEmail("newcomer");
const colleague = uniqueEmail("colleague");
let newcomerPage: Page;

const api = <T>(path: string, token: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, token, init);

/** The uuid of the newest invitation link mailed to `address`. */
async function invitationTo(address: string): Promise<string> {
  for (let attempt = 0; attempt < 150; attempt++) {
    const links = readOutbox(service.dataDir)
      .filter((mail) => mail.to.toLowerCase() === address.toLowerCase())
      .map((mail) => /\/invite\/([0-9a-f-]{36})/.exec(mail.body)?.[1])
      .filter((uuid): uuid is string => uuid !== undefined);
    if (links.length > 0) return links[links.length - 1];
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no invitation mailed to ${address}`);
}

const membersPath = () => `/c/${demo.uuid}/profile/profile-enterprise/members`;
const memberRow = (page: Page, email: string) =>
  page.locator(`[data-testid="member-row"][data-email="${email}"]`);

async function ownerWindow(): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, OWNER, PASSWORD);
  contexts.push(context);
  await page.goto(membersPath());
  await memberRow(page, OWNER).waitFor();
  return page;
}

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER);
  demo = (
    await api<{ enterprises: Enterprise[] }>(`/enterprise/user?user_id=${owner.id}`, owner.token)
  ).body.enterprises[0];
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

describe("members and invitations", () => {
  it("invites two addresses: one signs up from the mailed link, the other sees it live", async () => {
    // The colleague already has a verified account and a window open on the workspace manager,
    // subscribed to their own channel before the invitation leaves.
    await fetch(`${service.url}/api/user`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: "Colega Atenta", email: colleague, password: "segredo123" }),
    });
    const verify = await waitForMailLink(service.dataDir, colleague, "/email-verified");
    await fetch(`${service.url}/api/auth/exchange-code`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ code: new URL(verify, service.url).searchParams.get("token") }),
    });
    const { context: colleagueContext, page: colleaguePage } = await openPage(browser, service.url);
    contexts.push(colleagueContext);
    await colleaguePage.goto("/login");
    await colleaguePage.locator("#login-email").fill(colleague);
    await colleaguePage.locator("#login-password").fill("segredo123");
    const subscribed = colleaguePage.waitForResponse(
      (r) =>
        r.url().endsWith("/broadcasting/auth") && /private-user/.test(r.request().postData() ?? ""),
    );
    await colleaguePage.locator('form button[type="submit"]').click();
    await subscribed;
    await colleaguePage.goto("/manage-enterprises");
    await colleaguePage.waitForResponse(
      (r) =>
        r.url().endsWith("/broadcasting/auth") && /private-user/.test(r.request().postData() ?? ""),
    );

    const page = await ownerWindow();
    await page.screenshot({ path: join(SHOTS, "members-page.png") });
    await page
      .getByRole("button", { name: pt("invite_member") })
      .first()
      .click();
    const dialog = page.getByRole("dialog", { name: pt("invite_member") });
    await dialog.locator('textarea[name="invite-emails"]').fill("not an address");
    await dialog.getByRole("button", { name: pt("send-invite") }).click();
    await dialog.getByText(pt("enter_a_valid_email")).waitFor();
    await dialog.locator('textarea[name="invite-emails"]').fill(`${newcomer}, ${colleague}`);
    await page.screenshot({ path: join(SHOTS, "members-invite-dialog.png") });
    await dialog.getByRole("button", { name: pt("send-invite") }).click();
    await page.getByText(pt("innvitation_sent_successfully")).waitFor();

    // Both appear under the invitations tab.
    await page.getByRole("tab", { name: new RegExp(pt("members_tab_invites")) }).click();
    for (const address of [newcomer, colleague])
      await page.locator('[data-testid="invitation-row"]', { hasText: address }).waitFor();
    await page.screenshot({ path: join(SHOTS, "members-invitations.png") });

    // The colleague's window is told at once.
    await colleaguePage.getByText("Novo convite de empresa").first().waitFor();

    // The newcomer opens the mailed link signed out and signs up with the invited address.
    const uuid = await invitationTo(newcomer);
    const opened = await openPage(browser, service.url);
    contexts.push(opened.context);
    newcomerPage = opened.page;
    await newcomerPage.goto(`/invite/${uuid}`);
    await newcomerPage.waitForURL(`**/sign-up?invite=${uuid}`);
    await newcomerPage.locator("#signup-name").fill("Nina Nova");
    await newcomerPage.locator("#signup-email").fill(newcomer);
    await newcomerPage.locator("#signup-password").fill("segredo123");
    await newcomerPage.locator("#signup-confirm").fill("segredo123");
    await newcomerPage.locator('input[name="terms"]').check();
    await newcomerPage.locator('form button[type="submit"]').click();
    await newcomerPage.waitForURL(`**/c/${demo.uuid}`, { timeout: 20_000 });

    // The colleague accepts from the link while signed in and lands there too.
    await colleaguePage.goto(`/invite/${await invitationTo(colleague)}`);
    await colleaguePage.waitForURL(`**/c/${demo.uuid}`, { timeout: 20_000 });

    await page.getByRole("tab", { name: new RegExp(pt("members_tab_active")) }).click();
    await page.reload();
    for (const address of [newcomer, colleague]) await memberRow(page, address).waitFor();
  });

  it("makes the newcomer a manager, then removes them with a transfer of their cards", async () => {
    const newcomerAccount = await signInByApi(service, newcomer, "segredo123");
    const manager = await signInByApi(service, MANAGER);
    const cards = (
      await api<{ card: { data: { id: number }[] } }>(`/card/all-card/${demo.id}`, owner.token)
    ).body.card.data.slice(0, 2);
    expect(cards).toHaveLength(2);
    for (const card of cards) {
      const given = await api(`/responsablecard`, owner.token, {
        method: "POST",
        body: { user_id: newcomerAccount.id, card_id: card.id },
      });
      expect(given.status).toBe(200);
    }

    const page = await ownerWindow();
    const row = memberRow(page, newcomer);
    await row.getByRole("button", { name: pt("actions_text") }).click();
    await row.getByRole("menuitem", { name: pt("define_role") }).click();
    const roleDialog = page.getByRole("dialog", { name: pt("user_permissions") });
    await roleDialog.getByTestId("role-select").selectOption("manager");
    await roleDialog.getByRole("button", { name: pt("save_field") }).click();
    await row.locator(".members-badge", { hasText: pt("role_manager") }).waitFor();

    await row.getByRole("button", { name: pt("actions_text") }).click();
    await row.getByRole("menuitem", { name: pt("remove_from_enterprise") }).click();
    await page.getByTestId("confirm-removal").click();
    // Refused while the newcomer holds cards: the transfer opens, saying why.
    const transfer = page.getByRole("dialog", { name: pt("transfer_tasks") });
    await transfer.getByText(pt("transfer_required_before_member_action")).waitFor();
    await transfer.getByTestId("transfer-target").selectOption(String(manager.id));
    await page.screenshot({ path: join(SHOTS, "members-transfer-dialog.png") });
    await transfer.getByRole("button", { name: pt("transfer") }).click();
    await page.getByText(pt("member_removed_successfully")).waitFor();
    await row.waitFor({ state: "detached" });

    // The newcomer's window is told live.
    await newcomerPage.getByTestId("access-removed").waitFor({ timeout: 15_000 });
    await newcomerPage.screenshot({ path: join(SHOTS, "members-access-removed.png") });

    // Every card now belongs to the chosen member, none to the one who left.
    for (const card of cards) {
      const detail = await api<{ card: { responsable: { user_id: number }[] } }>(
        `/card/${card.id}`,
        owner.token,
      );
      const ids = detail.body.card.responsable.map((r) => r.user_id);
      expect(ids).toContain(manager.id);
      expect(ids).not.toContain(newcomerAccount.id);
    }
  });

  it("registers a company from its own page", async () => {
    const { context, page } = await signedInPage(browser, service.url, MANAGER, PASSWORD);
    contexts.push(context);
    await page.goto("/onboarding/enterprise?is_new_enterprise=true");
    await page.getByRole("heading", { name: pt("register_company") }).waitFor();
    await page.getByRole("button", { name: pt("register_company") }).click();
    await page.getByText(pt("enter_a_name")).waitFor();
    await page.locator('input[name="company-name"]').fill("Estúdio Gabriela");
    await page
      .locator('textarea[name="company-description"]')
      .fill("Design e conteúdo para marcas.");
    await page.screenshot({ path: join(SHOTS, "register-company.png") });
    await page.getByRole("button", { name: pt("register_company") }).click();
    await page.getByText(pt("company_registered_successfully")).waitFor();
    await page.waitForURL(/\/c\/[0-9a-f-]{36}/);
    expect(page.url()).not.toContain(demo.uuid);
  });
});
