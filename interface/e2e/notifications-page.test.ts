// The notifications page and the pinned inbox in Chromium against the real local service: the
// page lists the demo owner's notifications and filters them, marks one read, archives one and
// marks all read (each checked on the service); an assignment by another member arrives live on
// the page of the assignee and its row opens the card; the inbox pinned beside the pages keeps
// its room and survives a reload. Screenshots go to build/screenshots.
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

interface Listed {
  id: number;
  verified: boolean;
  archived: boolean;
}

let service: RunningService;
let browser: Browser;
let enterprise: { id: number; uuid: string };
const contexts: BrowserContext[] = [];
const accounts: Record<string, { token: string; id: number }> = {};

const api = <T>(who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, accounts[who].token, init);

async function listed(who: string, status: "inbox" | "archived"): Promise<Listed[]> {
  const { body } = await api<{ data: { data: Listed[] } }>(
    who,
    `/notifications?status=${status}&enterprise_uuid=${enterprise.uuid}`,
  );
  return body.data.data;
}

async function openWindow(email: string, path: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, DEMO_PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`/c/${enterprise.uuid}${path}`);
  return page;
}

const rows = (page: Page) => page.locator(".notifications-page .notification-row");
const tab = (page: Page, name: string) =>
  page.locator(".notifications-page").getByRole("tab", { name: new RegExp(`^${name}`) });
const rowMenu = async (page: Page, row: ReturnType<Page["locator"]>, item: string) => {
  await row.getByRole("button", { name: "Ações" }).click();
  await row.getByRole("menuitem", { name: item }).click();
};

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

describe("the notifications page", () => {
  let page: Page;

  beforeAll(async () => {
    page = await openWindow(OWNER, "/notification");
  });

  it("lists the inbox and filters it by unread and archived", async () => {
    const inbox = await listed(OWNER, "inbox");
    const unread = inbox.filter((n) => !n.verified);
    expect(unread.length).toBeGreaterThan(1);
    await page.getByRole("heading", { name: "Minhas notificações" }).waitFor();
    await expect.poll(() => rows(page).count()).toBe(inbox.length);
    await page.screenshot({ path: join(SHOTS, "notifications-page.png") });

    await tab(page, "Não lidas").click();
    await expect.poll(() => rows(page).count()).toBe(unread.length);
    await expect(
      page.locator(".notifications-page .notification-row:not(.unread)").count(),
    ).resolves.toBe(0);

    await tab(page, "Arquivadas").click();
    await page
      .locator(".notifications-page .notification-row", { hasText: "Lixeira restaurada" })
      .waitFor();
    await expect.poll(() => rows(page).count()).toBe((await listed(OWNER, "archived")).length);
  });

  it("marks one read and archives one from their menus", async () => {
    await tab(page, "Lidas e não lidas").click();
    const unreadRow = page.locator(".notifications-page .notification-row.unread").first();
    const readId = Number(await unreadRow.getAttribute("data-notification-id"));
    await rowMenu(page, unreadRow, "Marcar como lida");
    await page
      .locator(`.notifications-page [data-notification-id="${readId}"]:not(.unread)`)
      .waitFor();
    await expect
      .poll(async () => (await listed(OWNER, "inbox")).find((n) => n.id === readId)?.verified)
      .toBe(true);

    const archivedRow = rows(page)
      .filter({ hasNot: page.locator(".notification-answer") })
      .nth(1);
    const archivedId = Number(await archivedRow.getAttribute("data-notification-id"));
    await rowMenu(page, archivedRow, "Arquivar");
    await page
      .locator(`.notifications-page [data-notification-id="${archivedId}"]`)
      .waitFor({ state: "detached" });
    await tab(page, "Arquivadas").click();
    await page.locator(`.notifications-page [data-notification-id="${archivedId}"]`).waitFor();
    expect((await listed(OWNER, "archived")).map((n) => n.id)).toContain(archivedId);
  });

  it("mark all read leaves no unread notification", async () => {
    await tab(page, "Lidas e não lidas").click();
    await page.getByRole("button", { name: "Marcar todas como lidas" }).click();
    await expect
      .poll(() => page.locator(".notifications-page .notification-row.unread").count())
      .toBe(0);
    expect((await listed(OWNER, "inbox")).every((n) => n.verified)).toBe(true);
    await tab(page, "Não lidas").click();
    await page.getByText("Nenhuma notificação encontrada").waitFor();
  });
});

describe("an invitation waiting for the user", () => {
  it("is listed with its notification, refused with a notice and accepted in place", async () => {
    const page = await openWindow(OWNER, "/notification");
    const { body } = await api<{
      invites: Array<{ enterprise_name: string; enterprise_id: number }>;
    }>(OWNER, `/enterprise/invite-notification?user_id=${accounts[OWNER].id}`);
    expect(body.invites.length).toBeGreaterThan(0);
    const { enterprise_name: name, enterprise_id: invitedTo } = body.invites[0];
    await page.locator(".invitation-item", { hasText: name }).waitFor();
    const row = page.locator(".notifications-page .notification-row", { hasText: name });
    await row.locator(".notification-answer").waitFor();

    await row.getByRole("button", { name: "Recusar" }).click();
    await page.getByText("Erro ao rejeitar convite").waitFor();

    await row.getByRole("button", { name: "Aceitar" }).click();
    await page.getByText("Convite aceito com sucesso!").waitFor();
    await row.locator(".notification-answer").waitFor({ state: "detached" });
    await page.locator(".invitation-item", { hasText: name }).waitFor({ state: "detached" });
    const joined = await api<{ enterprises: Array<{ id: number }> }>(
      OWNER,
      `/enterprise/user?user_id=${accounts[OWNER].id}`,
    );
    expect(joined.body.enterprises.map((e) => e.id)).toContain(invitedTo);
  });
});

describe("an assignment by another member", () => {
  it("arrives live on the assignee's page and its row opens the card", async () => {
    const member = await openWindow(MEMBER, "/notification");
    await rows(member).first().waitFor();
    const { body } = await api<{
      card: { data: Array<{ id: number; uuid: string; title: string }> };
    }>(OWNER, `/card/all-card/${enterprise.id}?page=1`);
    const card = body.card.data[0];
    const fresh = member.locator(".notifications-page .notification-row.unread", {
      hasText: `definiu você como responsável pelo card ${card.title}`,
    });
    // The window's member channel may still be joining: assign again until the row shows.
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
        await fresh.first().waitFor({ timeout: 3_000 });
        break;
      } catch (failure) {
        if (attempt === 5) throw failure;
      }
    }
    await fresh.first().locator(".notification-open").click();
    await member.waitForURL(new RegExp(`/t/${card.uuid}/k$`));
  });
});

describe("the pinned inbox", () => {
  const reserved = (page: Page) =>
    page.locator(".content-area").evaluate((el) => getComputedStyle(el).marginRight);

  it("stays beside the pages, keeps its room and survives a reload", async () => {
    const page = await openWindow(OWNER, "");
    await page.locator(".sidebar .bell-button").click();
    await page
      .locator(".notification-popover.panel")
      .getByRole("button", { name: "Fixar caixa de entrada" })
      .click();
    const panel = page.locator(".inbox-panel.pinned");
    await panel.locator(".notification-row").first().waitFor();
    await expect(page.locator(".inbox-overlay").count()).resolves.toBe(0);
    await expect.poll(() => reserved(page)).toBe("400px");
    // Another page of the organisation opens with the panel still beside it.
    await page.goto(`/c/${enterprise.uuid}/notification`);
    await panel.waitFor();

    await page.reload();
    await panel.locator(".notification-row").first().waitFor();
    await expect.poll(() => reserved(page)).toBe("400px");
    await animationsSettled(page);
    await page.screenshot({ path: join(SHOTS, "notifications-inbox-pinned.png") });

    await panel.getByRole("button", { name: "Desafixar caixa de entrada" }).click();
    await page.locator(".inbox-overlay .inbox-panel").waitFor();
    await expect.poll(() => reserved(page)).toBe("0px");
    await page.locator(".inbox-panel").getByRole("button", { name: "Fechar" }).click();
    await page.reload();
    await page.getByRole("heading", { name: "Minhas notificações" }).waitFor();
    await expect(page.locator(".inbox-panel").count()).resolves.toBe(0);
  });
});

describe("the notification sounds", () => {
  it.each([
    ["/SFX/dragon-studio-new-notification-3-398649.mp3", "audio/mpeg"],
    ["/SFX/Motorola.m4a", "audio/mp4"],
    ["/locales/Notification.m4a", "audio/mp4"],
  ])("%s is served as %s", async (path, type) => {
    const reply = await fetch(new URL(path, service.url));
    expect(reply.status).toBe(200);
    expect(reply.headers.get("content-type")).toBe(type);
    expect((await reply.arrayBuffer()).byteLength).toBeGreaterThan(1000);
  });
});
