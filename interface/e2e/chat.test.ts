// Chat in Chromium against the real local service, two members in two browser contexts: a
// direct message arrives live with the unread badge and is read; typing shows and expires; a
// reaction and an edit appear live; a file goes up and comes down; a private channel is created,
// a member added, and a non-member cannot open it.
import { readFileSync, writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import {
  callApi,
  DEMO_PASSWORD,
  startService,
  type RunningService,
} from "../../e2e-support/service";
import { signedInPage } from "./support";

const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";
const MANAGER = "gerente@vorn.local";

interface ChatRecord {
  id: number;
  name: string;
  kind: string;
  unread_messages?: number;
}
interface Listing {
  data: {
    favorites?: ChatRecord[];
    channel?: ChatRecord[];
    environments?: ChatRecord[];
    directs?: ChatRecord[];
  };
}

let service: RunningService;
let browser: Browser;
let enterprise: { id: number; uuid: string };
const contexts: BrowserContext[] = [];
const accounts: Record<string, { token: string; id: number }> = {};

const api = <T>(who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, accounts[who].token, init);

async function chatsOf(who: string): Promise<ChatRecord[]> {
  const { body } = await api<Listing>(who, `/chats?enterprise_id=${enterprise.id}`);
  const data = body.data;
  return [
    ...(data.favorites ?? []),
    ...(data.channel ?? []),
    ...(data.environments ?? []),
    ...(data.directs ?? []),
  ];
}

async function directBetween(who: string, otherName: string): Promise<ChatRecord> {
  const found = (await chatsOf(who)).find(
    (chat) => chat.kind === "direct" && chat.name === otherName,
  );
  if (!found) throw new Error(`no direct conversation of ${who} with ${otherName}`);
  return found;
}

const names: Record<string, string> = {};

async function signIn(email: string) {
  const reply = await fetch(`${service.url}/api/auth`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password: DEMO_PASSWORD }),
  });
  const body = (await reply.json()) as { token: string; user: { id: number; name: string } };
  accounts[email] = { token: body.token, id: body.user.id };
  names[email] = body.user.name;
}

/** A signed-in window on the demo organisation's home page. */
async function openWindow(email: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, DEMO_PASSWORD);
  contexts.push(context);
  if (!page.url().endsWith(`/c/${enterprise.uuid}`)) await page.goto(`/c/${enterprise.uuid}`);
  return page;
}

const chatUrl = (chatId: number, tab = "messages") => `/c/${enterprise.uuid}/chat/${chatId}/${tab}`;
const composer = (page: Page) => page.locator("textarea.chat-input");
const unreadOfSwitcher = (page: Page) => page.locator(".chat-switcher").getAttribute("data-unread");

async function send(page: Page, text: string) {
  await composer(page).fill(text);
  await composer(page).press("Enter");
  await page.locator(".chat-message:not(.pending)", { hasText: text }).waitFor();
}

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  for (const email of [OWNER, MEMBER, MANAGER]) await signIn(email);
  const { body } = await api<{ enterprises: Array<{ id: number; uuid: string; name: string }> }>(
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

describe("chat between two windows", () => {
  let owner: Page;
  let member: Page;
  let ownerName: string;
  let memberName: string;
  let direct: ChatRecord;

  beforeAll(async () => {
    ownerName = names[OWNER];
    memberName = names[MEMBER];
    owner = await openWindow(OWNER);
    member = await openWindow(MEMBER);
    direct = await directBetween(OWNER, memberName);
  });

  it("a direct message arrives live with the unread badge, is read, and the badge clears", async () => {
    await owner.goto(chatUrl(direct.id));
    await expect.poll(() => unreadOfSwitcher(member)).toBe("0");
    await send(owner, "Olá, tudo certo com o quadro?");

    await expect.poll(() => unreadOfSwitcher(member), { timeout: 10_000 }).toBe("1");
    await expect(member.locator(".chat-switcher .unread-dot").count()).resolves.toBe(1);

    await member.locator(".chat-switcher").click();
    await member.locator(`.chat-row[data-chat-id="${direct.id}"]`).click();
    await member.getByText("Olá, tudo certo com o quadro?").waitFor();
    await expect.poll(() => unreadOfSwitcher(member)).toBe("0");
    // The read mark reached the service: the count stays at 0 on the next list.
    await expect
      .poll(async () => (await directBetween(MEMBER, ownerName)).unread_messages, {
        timeout: 10_000,
      })
      .toBe(0);
  });

  it("typing shows in the other window and expires", async () => {
    await member.goto(chatUrl(direct.id));
    await owner.goto(chatUrl(direct.id));
    // The owner's window has just loaded: its channels may still be joining, so a burst that
    // went unseen is stopped and typed again.
    for (let attempt = 0; ; attempt++) {
      await composer(member).pressSequentially("digitando", { delay: 30 });
      try {
        await owner.getByText(`${memberName} está digitando`).waitFor({ timeout: 1_500 });
        break;
      } catch (failure) {
        if (attempt === 8) throw failure;
        await composer(member).fill("");
      }
    }
    await composer(member).fill("");
    await owner.getByText(`${memberName} está digitando`).waitFor({ state: "detached" });

    // A typing signal without its stop: the name leaves 5 s after it.
    await api(MEMBER, `/chats/${direct.id}/typing`, { method: "POST", body: { is_typing: true } });
    await owner.getByText(`${memberName} está digitando`).waitFor({ timeout: 10_000 });
    const shown = Date.now();
    await owner
      .getByText(`${memberName} está digitando`)
      .waitFor({ state: "detached", timeout: 10_000 });
    expect(Date.now() - shown).toBeGreaterThan(3_000);
  });

  it("a reaction and an edit appear live", async () => {
    await owner.goto(chatUrl(direct.id));
    await member.goto(chatUrl(direct.id));
    await send(owner, "Mensagem para reagir");
    const inMember = member.locator(".chat-message", { hasText: "Mensagem para reagir" });
    await inMember.waitFor();
    await inMember.hover();
    await inMember.getByRole("button", { name: "👍" }).click();
    const chip = owner
      .locator(".chat-message", { hasText: "Mensagem para reagir" })
      .locator(".reaction-chip");
    await expect.poll(() => chip.textContent(), { timeout: 10_000 }).toBe("👍 1");

    // ArrowUp in the empty composer edits the newest own message.
    await composer(owner).click();
    await composer(owner).press("ArrowUp");
    const editor = owner.getByLabel("Editar mensagem");
    await editor.fill("Mensagem editada");
    await editor.press("Enter");
    const edited = member.locator(".chat-message", { hasText: "Mensagem editada" });
    await edited.waitFor({ timeout: 10_000 });
    await expect(edited.locator(".chat-edited").textContent()).resolves.toContain("(editado)");
  });

  it("a file is sent and downloaded", async () => {
    await owner.goto(chatUrl(direct.id));
    await member.goto(chatUrl(direct.id));
    const dir = mkdtempSync(join(tmpdir(), "vorn-chat-file-"));
    const path = join(dir, "relatorio.csv");
    writeFileSync(path, "coluna,valor\nalfa,1\n");
    await owner.locator('input[aria-label="Arquivos"]').first().setInputFiles(path);
    await composer(owner).press("Enter");
    const card = member.locator(".file-card", { hasText: "relatorio.csv" });
    await card.waitFor({ timeout: 10_000 });
    const [download] = await Promise.all([
      member.waitForEvent("download"),
      card.getByRole("link").click(),
    ]);
    const saved = await download.path();
    expect(readFileSync(saved!, "utf8")).toBe("coluna,valor\nalfa,1\n");
  });

  it("a private channel is created, a member added, and a non-member cannot open it", async () => {
    const name = `canal-${Date.now() % 100000}`;
    await owner.goto(chatUrl(direct.id));
    await owner.getByRole("button", { name: "Criar canal" }).click();
    await owner.getByPlaceholder("ex: marketing").fill(name);
    await owner.getByText("Privado", { exact: true }).click();
    await owner.locator(".chat-dialog").getByRole("button", { name: "Criar canal" }).click();
    await owner.waitForURL(
      (url) =>
        /\/chat\/\d+\/messages$/.test(url.pathname) &&
        !url.pathname.includes(`/chat/${direct.id}/`),
    );
    const channelId = Number(/\/chat\/(\d+)\//.exec(owner.url())![1]);
    await owner.locator(".chat-title", { hasText: name }).waitFor();

    await owner.getByRole("button", { name: "Mais" }).click();
    await owner.getByRole("menuitem", { name: "Configurações" }).click();
    await owner.locator(".chat-dialog").getByRole("button", { name: "Membros" }).click();
    await owner.getByRole("button", { name: "Adicionar membro" }).click();
    await owner
      .locator(".chat-dialog .forward-row", { hasText: memberName })
      .locator("input")
      .check();
    await owner.getByRole("button", { name: "Adicionar (1)" }).click();
    await owner.getByText("Membro adicionado").waitFor();

    await member.getByText(`Você foi adicionado a ${name}`).waitFor({ timeout: 10_000 });
    await member.goto(chatUrl(channelId));
    await member.locator(".chat-title", { hasText: name }).waitFor();

    const manager = await openWindow(MANAGER);
    await manager.goto(chatUrl(channelId));
    await manager.getByText("Não foi possível abrir a conversa").waitFor();
    expect((await api(MANAGER, `/chats/${channelId}`)).status).toBe(404);
  });
});
