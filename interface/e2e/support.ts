// Helpers of the interface's end-to-end tests: the mail outbox of the service, the texts of
// the translation table, a fresh browser page per test (signed in or not), and the demo records
// and cards the tests start from.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { callApi, repoRoot, type RunningService } from "../../e2e-support/service";

export interface Mail {
  to: string;
  subject: string;
  body: string;
  file: string;
}

export function readOutbox(dataDir: string): Mail[] {
  const dir = join(dataDir, "outbox");
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => name.endsWith(".eml") && !name.startsWith("."))
    .sort()
    .map((name) => {
      const text = readFileSync(join(dir, name), "utf8");
      const [head, ...rest] = text.split(/\r?\n\r?\n/);
      const header = (field: string) =>
        new RegExp(`^${field}: (.*)$`, "mi").exec(head)?.[1]?.trim() ?? "";
      return { to: header("To"), subject: header("Subject"), body: rest.join("\n\n"), file: name };
    });
}

/** Waits until a mail to `address` holds a link to `route`; answers the link's path and query. */
export async function waitForMailLink(
  dataDir: string,
  address: string,
  route: string,
  skip = 0,
): Promise<string> {
  const pattern = new RegExp(`https?://[^\\s]+(${route.replace(/[/]/g, "\\/")}\\?[^\\s]+)`);
  const deadline = Date.now() + 15_000;
  for (;;) {
    const links = readOutbox(dataDir)
      .filter((mail) => mail.to.toLowerCase().includes(address.toLowerCase()))
      .map((mail) => pattern.exec(mail.body)?.[1])
      .filter((link): link is string => link !== undefined);
    if (links.length > skip) return links[links.length - 1];
    if (Date.now() > deadline) throw new Error(`no mail with ${route} to ${address}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const table: Record<string, unknown> = (() => {
  const file = join(repoRoot, "build/interface/locales/pt-BR/translation.json");
  try {
    return JSON.parse(readFileSync(file, "utf8")) as Record<string, unknown>;
  } catch {
    return {};
  }
})();

/**
 * The Portuguese text of a key as the interface shows it, its `{{name}}` places filled from
 * `params`: the key itself while it has none.
 */
export function pt(key: string, params: Record<string, string> = {}): string {
  // Flat keys first; the grouped ones ("onboarding.next") by their path.
  const text =
    key in table
      ? table[key]
      : key
          .split(".")
          .reduce<unknown>(
            (node, part) =>
              node !== null && typeof node === "object"
                ? (node as Record<string, unknown>)[part]
                : undefined,
            table,
          );
  return Object.entries(params).reduce(
    (filled, [name, value]) => filled.replaceAll(`{{${name}}}`, value),
    typeof text === "string" ? text : key,
  );
}

export async function openPage(
  browser: Browser,
  baseURL: string,
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL, locale: "pt-BR" });
  const page = await context.newPage();
  return { context, page };
}

/**
 * Resolves once every finite animation and transition of the page has finished (a panel sliding
 * in, a fade), so a screenshot shows the settled page. Endless ones (a pulsing logo) are left out.
 */
export async function animationsSettled(page: Page): Promise<void> {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
}

/** The first toast of the page that says `text`. */
export const toast = (page: Page, text: string) =>
  page.locator("[data-sonner-toast]").filter({ hasText: text }).first();

export const uniqueEmail = (label: string) =>
  `${label}-${Date.now()}-${Math.floor(Math.random() * 1e6)}@example.test`;

export interface LiveSubscriptions {
  /** Resolves once the push endpoint has confirmed the page's subscription to `channel`. */
  subscribed(channel: string, timeoutMs?: number): Promise<void>;
}

/**
 * Follows the live connection of a page from its first load on (so call it before the page
 * opens anything): which channels the push endpoint has confirmed, and still holds. A test that
 * sends an event another page must receive waits for that page's subscription first; an event
 * published before it is not kept for the late subscriber.
 */
export function followLiveSubscriptions(page: Page): LiveSubscriptions {
  const confirmed = new Set<string>();
  const waiting = new Map<string, Array<() => void>>();
  const frame = (
    payload: string | Buffer,
  ): { event?: unknown; channel?: unknown; data?: unknown } => {
    try {
      return JSON.parse(payload.toString()) as { event?: unknown; channel?: unknown };
    } catch {
      return {};
    }
  };
  page.on("websocket", (socket) => {
    socket.on("framereceived", ({ payload }) => {
      const { event, channel } = frame(payload);
      if (event !== "pusher_internal:subscription_succeeded" || typeof channel !== "string") return;
      confirmed.add(channel);
      for (const wake of waiting.get(channel) ?? []) wake();
      waiting.delete(channel);
    });
    socket.on("framesent", ({ payload }) => {
      const { event, data } = frame(payload);
      const channel = (data as { channel?: unknown } | undefined)?.channel;
      if (event === "pusher:unsubscribe" && typeof channel === "string") confirmed.delete(channel);
    });
    // A new connection subscribes again from scratch.
    socket.on("close", () => confirmed.clear());
  });
  return {
    subscribed(channel, timeoutMs = 20_000) {
      if (confirmed.has(channel)) return Promise.resolve();
      return new Promise<void>((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error(`the page never subscribed to ${channel}`)),
          timeoutMs,
        );
        const wake = () => {
          clearTimeout(timer);
          resolve();
        };
        waiting.set(channel, [...(waiting.get(channel) ?? []), wake]);
      });
    },
  };
}

/** Fills in the sign-in form and sends it; where the page goes next is the caller's to check. */
export async function submitSignIn(page: Page, email: string, password: string): Promise<void> {
  await page.goto("/login");
  await page.locator("#login-email").fill(email);
  await page.locator("#login-password").fill(password);
  await page.locator('form button[type="submit"]').click();
}

/** Signs the page in through the form; resolves on the start page of an organisation. */
export async function signInWithForm(page: Page, email: string, password: string): Promise<void> {
  await submitSignIn(page, email, password);
  await page.waitForURL(/\/c\/[^/]+$/);
}

/**
 * A fresh page signed in through the sign-in form, on the start page of the organisation, with
 * its live subscriptions followed.
 */
export async function signedInPage(
  browser: Browser,
  baseURL: string,
  email: string,
  password: string,
): Promise<{ context: BrowserContext; page: Page; live: LiveSubscriptions }> {
  const opened = await openPage(browser, baseURL);
  const live = followLiveSubscriptions(opened.page);
  await signInWithForm(opened.page, email, password);
  return { ...opened, live };
}

export interface NamedRecord {
  id: number;
  uuid: string;
  name: string;
}

/** The demo organisation of `ownerId` and its environment called `name`, through the API. */
export async function demoEnvironment(
  service: RunningService,
  owner: { token: string; id: number },
  name: string,
): Promise<{ demo: NamedRecord; environment: NamedRecord }> {
  const get = <T>(path: string) => callApi<T>(service, path, owner.token);
  const demo = (await get<{ enterprises: NamedRecord[] }>(`/enterprise/user?user_id=${owner.id}`))
    .body.enterprises[0];
  const list = await get<{ environments: NamedRecord[] }>(
    `/environment/user?enterprise_id=${demo.id}`,
  );
  const environment = list.body.environments.find((entry) => entry.name === name);
  if (!environment) throw new Error(`the demo has no ${name} environment`);
  return { demo, environment };
}

/** A new card at the head of the environment's first shown column, made by `token`'s holder. */
export async function newCardAtTop<T = { id: number; uuid: string; title: string }>(
  service: RunningService,
  token: string,
  environment: { id: number },
  title: string,
): Promise<T> {
  const columns = await callApi<{ pipelines: { id: number; hide: number }[] }>(
    service,
    `/pipeline/${environment.id}`,
    token,
  );
  const column = columns.body.pipelines.filter((p) => !p.hide)[0];
  const reply = await callApi<{ card: { card: T } }>(service, "/card", token, {
    method: "POST",
    body: { title, pipeline_id: column.id, environment_id: environment.id, top: true },
  });
  if (reply.status !== 201) throw new Error(`the card "${title}" was not made: ${reply.status}`);
  return reply.body.card.card;
}

/** The custom field called `name` of the environment, read through the service. */
export async function fieldNamed<T extends { id: number; name: string }>(
  service: RunningService,
  token: string,
  environment: NamedRecord,
  name: string,
): Promise<T> {
  const reply = await callApi<{ inputs: T[] }>(service, `/inputs/${environment.id}`, token);
  const found = reply.body.inputs.find((input) => input.name === name);
  if (!found) throw new Error(`${environment.name} has no field ${name}`);
  return found;
}

/** Points the relation field of a card at a card of `environment`; answers the reply's status. */
export async function relateCard(
  service: RunningService,
  token: string,
  relation: { cardId: number; fieldId: number; targetId: number; environmentId: number },
): Promise<number> {
  const saved = await callApi(service, "/inputs/add-content", token, {
    method: "PUT",
    body: {
      card_id: relation.cardId,
      input_card_id: relation.fieldId,
      content: "null",
      content_id: 0,
      relation_card_id: relation.targetId,
      relation_environment_id: relation.environmentId,
    },
  });
  return saved.status;
}

export interface RestrictedRelation {
  demo: NamedRecord;
  produto: NamedRecord;
  /** The product card holding the relation. */
  holder: { id: number; uuid: string; title: string };
  /** Its "Decisão da diretoria" field. */
  fieldId: number;
}

/**
 * A new card `holderTitle` of the demo's "Produto" whose "Decisão da diretoria" points at a new
 * card `secretTitle` of the private "Diretoria", which the demo's member may not read.
 */
export async function restrictedRelation(
  service: RunningService,
  owner: { token: string; id: number },
  holderTitle: string,
  secretTitle: string,
): Promise<RestrictedRelation> {
  const { demo, environment: produto } = await demoEnvironment(service, owner, "Produto");
  const { environment: diretoria } = await demoEnvironment(service, owner, "Diretoria");
  const field = await fieldNamed(service, owner.token, produto, "Decisão da diretoria");
  const holder = await newCardAtTop(service, owner.token, produto, holderTitle);
  const secret = await newCardAtTop(service, owner.token, diretoria, secretTitle);
  const status = await relateCard(service, owner.token, {
    cardId: holder.id,
    fieldId: field.id,
    targetId: secret.id,
    environmentId: diretoria.id,
  });
  if (status !== 200) throw new Error(`the relation was not saved: ${status}`);
  return { demo, produto, holder, fieldId: field.id };
}

/**
 * A card "Contrato de locação" with a one-line description, in a new private environment
 * "Jurídico" of `organisation` (one column) where `viewer` is given "view" only.
 */
export async function viewOnlyCard<T = { id: number; uuid: string }>(
  service: RunningService,
  owner: { token: string },
  organisation: { id: number },
  viewer: { id: number },
): Promise<{ environment: NamedRecord; card: T & { id: number } }> {
  const api = <R>(path: string, method: string, body: unknown) =>
    callApi<R>(service, path, owner.token, { method, body });
  const made = await api<{ environment: NamedRecord }>("/environment", "POST", {
    name: "Jurídico",
    enterprise_id: organisation.id,
    permission: "private",
  });
  if (made.status !== 201) throw new Error(`the environment was not made: ${made.status}`);
  const environment = made.body.environment;
  const column = await api<{ pipeline: { id: number } }>("/pipeline", "POST", {
    name: "A fazer",
    environment_id: environment.id,
  });
  const grant = await api("/permission-environment", "POST", {
    environment_id: environment.id,
    user_id: viewer.id,
    permission: "view",
  });
  if (grant.status >= 300) throw new Error(`the view right was not given: ${grant.status}`);
  const created = await api<{ card: { card: T & { id: number } } }>("/card", "POST", {
    title: "Contrato de locação",
    pipeline_id: column.body.pipeline.id,
    environment_id: environment.id,
  });
  const card = created.body.card.card;
  await api("/card/content", "PUT", {
    card_id: card.id,
    content: JSON.stringify([{ type: "p", children: [{ text: "Cláusulas revisadas." }] }]),
  });
  return { environment, card };
}
