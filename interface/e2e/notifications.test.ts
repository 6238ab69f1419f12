// Notifications in Chromium against the real local service, two members in two browser
// contexts: a chat mention from another member arrives live as a toast, a bell dot and a row of
// the popover; mark all read clears the dot; a card assigned by another member arrives live and
// its row opens the card; a row is archived and found under the archived
// filter; saved preferences survive a reload. Screenshots of the popover, the inbox panel and the
// preferences page go to build/screenshots.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  DEMO_PASSWORD,
  repoRoot,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { animationsSettled, signedInPage } from "./support";

const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");

interface ChatRecord {
  id: number;
  name: string;
  kind: string;
}

let service: RunningService;
let browser: Browser;
let enterprise: { id: number; uuid: string };
const contexts: BrowserContext[] = [];
const accounts: Record<string, { token: string; id: number }> = {};

const api = <T>(who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, accounts[who].token, init);

async function openWindow(email: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, DEMO_PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1280, height: 800 });
  if (!page.url().endsWith(`/c/${enterprise.uuid}`)) await page.goto(`/c/${enterprise.uuid}`);
  return page;
}

const bell = (page: Page) => page.locator(".sidebar .bell-button");
const dot = (page: Page) => page.locator(".sidebar .bell-dot");
const popover = (page: Page) => page.locator(".notification-popover.panel");

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  for (const email of [OWNER, MEMBER]) accounts[email] = await signInByApi(service, email);
  const { body } = await api<{ enterprises: Array<{ id: number; uuid: string }> }>(
    OWNER,
    `/enterprise/user?user_id=${accounts[OWNER].id}`,
  );
  enterprise = body.enterprises[0];
});

afterAll(async () => {
  for (const context of contexts) await context.close();
  await browser?.close();
  await service?.stop();
});

describe("notifications between two windows", () => {
  let member: Page;

  beforeAll(async () => {
    member = await openWindow(MEMBER);
  });

  it("a mention from another member arrives live with the toast and the bell dot", async () => {
    await expect(dot(member).count()).resolves.toBe(0);
    const { body } = await api<{ data: Record<string, ChatRecord[]> }>(
      OWNER,
      `/chats?enterprise_id=${enterprise.id}`,
    );
    const general = Object.values(body.data)
      .flat()
      .find((chat) => chat.name === "geral");
    expect(general).toBeDefined();
    // The window's member channel may still be joining: send until the dot shows.
    for (let attempt = 0; ; attempt++) {
      const sent = await api(OWNER, `/chats/${general?.id}/messages`, {
        method: "POST",
        body: { content: { text: "Pode revisar o plano?", mentions: [accounts[MEMBER].id] } },
      });
      expect(sent.status).toBe(201);
      try {
        await dot(member).waitFor({ timeout: 3_000 });
        break;
      } catch (failure) {
        if (attempt === 5) throw failure;
      }
    }
    await member.getByText("Você foi mencionado").first().waitFor();

    await bell(member).click();
    const row = popover(member).locator(".notification-row.unread", {
      hasText: "mencionou você no chat geral",
    });
    await row.first().waitFor();
    await member.screenshot({ path: join(SHOTS, "notifications-popover.png") });
  });

  it("mark all read clears the dot and the unread rows", async () => {
    await popover(member).getByRole("button", { name: "Marcar todas como lidas" }).click();
    await dot(member).waitFor({ state: "detached" });
    await expect.poll(() => popover(member).locator(".notification-row.unread").count()).toBe(0);
    const { body } = await api<{ data: { data: Array<{ verified: boolean }> } }>(
      MEMBER,
      `/notifications?status=inbox&enterprise_uuid=${enterprise.uuid}`,
    );
    expect(body.data.data.every((n) => n.verified)).toBe(true);
  });

  it("a row is archived from its menu and found under the archived filter", async () => {
    const first = popover(member).locator(".notification-row").first();
    const id = await first.getAttribute("data-notification-id");
    await first.getByRole("button", { name: "Ações" }).click();
    await first.getByRole("menuitem", { name: "Arquivar" }).click();
    await popover(member).locator(`[data-notification-id="${id}"]`).waitFor({ state: "detached" });
    await popover(member).getByRole("button", { name: "Filtrar notificações" }).click();
    await popover(member).getByRole("menuitemradio", { name: "Arquivadas" }).click();
    await popover(member).locator(`[data-notification-id="${id}"]`).waitFor();
  });

  it("opening a row lands on its target", async () => {
    await member.goto(`/c/${enterprise.uuid}`);
    await bell(member).click();
    await popover(member)
      .locator(".notification-row", { hasText: "mencionou você no chat geral" })
      .first()
      .locator(".notification-open")
      .click();
    await member.waitForURL(/\/chat\/\d+\/messages$/);
  });
});

describe("a card assigned by another member", () => {
  it("arrives live with the toast and the dot, and its row opens the card", async () => {
    const member = await openWindow(MEMBER);
    const { body } = await api<{ card: { data: Array<{ id: number; uuid: string }> } }>(
      OWNER,
      `/card/all-card/${enterprise.id}?page=1`,
    );
    const card = body.card.data[0];
    for (let attempt = 0; ; attempt++) {
      await api(OWNER, `/responsablecard/${card.id}/user/${accounts[MEMBER].id}`, {
        method: "DELETE",
      });
      const added = await api(OWNER, "/responsablecard", {
        method: "POST",
        body: { card_id: card.id, user_id: accounts[MEMBER].id },
      });
      expect(added.status).toBe(200);
      try {
        await dot(member).waitFor({ timeout: 3_000 });
        break;
      } catch (failure) {
        if (attempt === 5) throw failure;
      }
    }
    await member.getByText("Responsável atribuído").first().waitFor();
    await bell(member).click();
    await popover(member)
      .locator(".notification-row.unread", { hasText: "definiu você como responsável" })
      .first()
      .locator(".notification-open")
      .click();
    await member.waitForURL(new RegExp(`/t/${card.uuid}/k$`));
  });
});

describe("preferences", () => {
  it("saved groups survive a reload", async () => {
    const page = await openWindow(OWNER);
    await page.goto(`/c/${enterprise.uuid}/profile/profile-user?tab=notifications`);
    const assigned = page.getByLabel("Tarefas atribuídas a mim");
    await assigned.check();
    await page.getByLabel("Itens por e-mail").selectOption("25");
    const custom = page.getByLabel("Horários personalizados");
    await custom.fill("09:30");
    await custom.press("Enter");
    await page.locator(".pref-chips li", { hasText: "09:30" }).waitFor();
    await page.getByLabel("Ativar Não perturbe").click();
    await page.getByLabel("Início").fill("22:00");
    await page.getByLabel("Fim").fill("07:00");
    await expect
      .poll(async () => {
        const { body } = await api<Record<string, unknown>>(
          OWNER,
          `/notification-preferences?enterprise_uuid=${enterprise.uuid}`,
        );
        return [body.work_assigned_to_me, body.email_task_limit, body.summary_times, body.dnd_end];
      })
      .toEqual([true, 25, ["09:30"], "07:00"]);
    await page.reload();
    // The form is refilled once the record arrives.
    await expect.poll(() => page.getByLabel("Tarefas atribuídas a mim").isChecked()).toBe(true);
    await expect.poll(() => page.getByLabel("Itens por e-mail").inputValue()).toBe("25");
    await page.locator(".pref-chips li", { hasText: "09:30" }).waitFor();
    await expect.poll(() => page.getByLabel("Fim").inputValue()).toBe("07:00");
    await page.screenshot({ path: join(SHOTS, "notifications-preferences.png") });
    await page.locator(".pref-days").scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(SHOTS, "notifications-preferences-schedule.png") });
  });

  it("the inbox panel opens from the bell of the organisations page", async () => {
    const page = await openWindow(OWNER);
    await page.goto("/manage-enterprises");
    await page.locator(".inbox-bell").click();
    await page.locator(".inbox-panel .notification-row").first().waitFor();
    // The panel has finished sliding in.
    await expect
      .poll(() => page.locator(".inbox-panel").evaluate((el) => el.getBoundingClientRect().right))
      .toBe(1280);
    await animationsSettled(page);
    await page.screenshot({ path: join(SHOTS, "notifications-inbox.png") });
    await page.locator(".inbox-panel").getByRole("tab", { name: "Arquivadas" }).click();
    await page.locator(".inbox-panel .notification-row").first().waitFor();
  });
});
