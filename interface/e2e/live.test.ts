// The live channel in Chromium against the real local service: organisation events reach every
// open window without a reload, a removal shows the access-removed dialog and leads where the
// service suggested, and channels of another organisation are refused. Events whose causes the
// service does not produce yet are published through its signed HTTP publish API.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import PusherServer from "pusher";
import Pusher from "pusher-js";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { openPage, pt, signInWithForm } from "./support";

const KEY =
  "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi";
const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";

interface Enterprise {
  id: number;
  uuid: string;
  name: string;
}
interface Account {
  token: string;
  id: number;
}

let service: RunningService;
let browser: Browser;
let publisher: PusherServer;
let demo: Enterprise;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, token: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, token, init);
const account = (email: string): Promise<Account> => signInByApi(service, email, PASSWORD);

async function enterprisesOf(who: Account): Promise<Enterprise[]> {
  return (await api<{ enterprises: Enterprise[] }>(`/enterprise/user?user_id=${who.id}`, who.token))
    .body.enterprises;
}

/** A signed-in window in the demo organisation, counting the window events it sees. */
async function openWindow(email: string): Promise<Page> {
  const { context, page } = await openPage(browser, service.url);
  contexts.push(context);
  await page.addInitScript(() => {
    const seen: Record<string, unknown[]> = {};
    (window as unknown as { liveSeen: typeof seen }).liveSeen = seen;
    for (const name of ["vorn:environment-updated", "vorn:environment-model-applied"]) {
      window.addEventListener(name, (event) => {
        (seen[name] ??= []).push((event as CustomEvent).detail);
      });
    }
  });
  await signInWithForm(page, email, PASSWORD);
  if (!page.url().endsWith(`/c/${demo.uuid}`)) {
    await page.goto(`/c/${demo.uuid}`);
    await page.waitForURL(`**/c/${demo.uuid}`);
  }
  // Marks this document: a reload would lose it.
  await page.evaluate(() => ((window as unknown as { sameDocument: boolean }).sameDocument = true));
  return page;
}

const seen = (page: Page, name: string) =>
  page.evaluate(
    (n) => (window as unknown as { liveSeen: Record<string, unknown[]> }).liveSeen[n] ?? [],
    name,
  );

/**
 * Publishes until the window shows the event: the window's subscription may still be on its way
 * when the test starts, and a published event is not kept for late subscribers.
 */
async function publishUntilSeen(
  page: Page,
  channel: string,
  event: string,
  data: Record<string, unknown>,
  windowEvent: string,
): Promise<unknown[]> {
  for (let attempt = 0; attempt < 100; attempt++) {
    await publisher.trigger(channel, event, data);
    try {
      await page.waitForFunction(
        (n) =>
          ((window as unknown as { liveSeen: Record<string, unknown[]> }).liveSeen[n] ?? [])
            .length > 0,
        windowEvent,
        { timeout: 250 },
      );
      return await seen(page, windowEvent);
    } catch {
      // not subscribed yet: publish again
    }
  }
  throw new Error(`${event} on ${channel} never reached the window`);
}

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  const secret = readFileSync(join(service.dataDir, "push-secret"), "utf8").trim();
  publisher = new PusherServer({
    appId: "vorn",
    key: KEY,
    secret,
    host: "127.0.0.1",
    port: String(service.port),
    useTLS: false,
  });
  demo = (await enterprisesOf(await account(OWNER)))[0];
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

describe("live channel", () => {
  it("an environment change reaches every window of the organisation without a reload", async () => {
    const windows = [await openWindow(OWNER), await openWindow(MEMBER)];
    const environment = { id: 41, uuid: "env-41", name: "Roadmap" };
    for (const page of windows) {
      const details = await publishUntilSeen(
        page,
        `private-enterprise.${demo.id}`,
        "environment.updated",
        { environment },
        "vorn:environment-updated",
      );
      expect(details[0]).toEqual(environment);
      expect(await page.evaluate(() => "sameDocument" in window)).toBe(true);
    }
  });

  it("a role update reaches the member's window, which reloads its role from the service", async () => {
    const member = await account(MEMBER);
    const page = await openWindow(MEMBER);
    const channel = `private-enterprise.${demo.id}.user.${member.id}`;
    // A marker on the same channel proves the subscription is live before the role event.
    await publishUntilSeen(
      page,
      channel,
      ".environment.model.applied",
      { data: { environment_id: 3, environment_uuid: "e3" } },
      "vorn:environment-model-applied",
    );
    const roleReload = page.waitForRequest(
      (request) =>
        request.url().includes("/api/auth/permission") &&
        request.url().includes(`enterprise_id=${demo.id}`),
    );
    await publisher.trigger(channel, "enterprise.role.updated", { role: "manager" });
    await roleReload;
    expect(await page.evaluate(() => "sameDocument" in window)).toBe(true);
  });

  it.each([
    { what: "without a suggestion, onboarding", suggested: false },
    { what: "with a suggested organisation, that organisation", suggested: true },
  ])("a removal shows the access-removed dialog, then $what", async ({ suggested }) => {
    const member = await account(MEMBER);
    const page = await openWindow(MEMBER);
    let target = "/onboarding";
    let suggestion: Enterprise | null = null;
    if (suggested) {
      const created = await api<{ enterprise: Enterprise }>("/enterprise", member.token, {
        method: "POST",
        body: { name: `Refúgio ${Date.now()}`, is_new_enterprise: true },
      });
      expect(created.status).toBe(201);
      suggestion = created.body.enterprise;
      target = `/c/${suggestion.uuid}`;
    }
    const channel = `private-enterprise.${demo.id}.user.${member.id}`;
    await publishUntilSeen(
      page,
      channel,
      "environment.model.applied",
      { data: { environment_id: 3, environment_uuid: "e3" } },
      "vorn:environment-model-applied",
    );
    // Two removals back to back: the second, arriving while the first is being handled or its
    // dialog is up, must change nothing.
    await publisher.triggerBatch([
      {
        channel,
        name: "enterprise.role.updated",
        data: { removed: true, suggested_enterprise: suggestion },
      },
      {
        channel,
        name: ".enterprise.role.updated",
        data: {
          is_deleted: true,
          suggested_enterprise: suggestion ? null : { uuid: demo.uuid, id: demo.id },
        },
      },
    ]);
    const dialog = page.getByTestId("access-removed");
    await dialog.getByText(pt("access_removed_title")).waitFor();
    await dialog.getByText(pt("access_removed_description")).waitFor();
    // The member still belongs to the organisation in the service, so anything underneath that
    // resolved the open route again would succeed and select it behind the dialog. Nothing may:
    // the dialog stays, alone, on the same page, and the old organisation is not asked for.
    const shownAt = page.url();
    const lookups: string[] = [];
    page.on("request", (request) => {
      if (request.url().includes(`/api/enterprise/${demo.uuid}/uuid`)) lookups.push(request.url());
    });
    await page.waitForTimeout(1500);
    expect(lookups).toEqual([]);
    expect(page.url()).toBe(shownAt);
    expect(await dialog.isVisible()).toBe(true);
    expect(await page.getByTestId("enterprise-unavailable").count()).toBe(0);
    expect(await page.evaluate(() => "sameDocument" in window)).toBe(true);

    await dialog.getByRole("button", { name: pt("understood_text") }).click();
    await page.waitForURL(`**${target}`);
    expect(new URL(page.url()).pathname).toBe(target);
    // The target is loaded as a fresh page.
    expect(await page.evaluate(() => "sameDocument" in window)).toBe(false);
  });

  it("a channel of another organisation is refused and delivers nothing", async () => {
    const owner = await account(OWNER);
    const member = await account(MEMBER);
    const own = (
      await api<{ enterprise: Enterprise }>("/enterprise", owner.token, {
        method: "POST",
        body: { name: `Privada ${Date.now()}`, is_new_enterprise: true },
      })
    ).body.enterprise;
    const foreign = [
      `private-enterprise.${own.id}`,
      `private-enterprise.${own.id}.user.${owner.id}`,
    ];

    // The request the interface makes, from the member's window.
    const page = await openWindow(MEMBER);
    const statuses = await page.evaluate(
      async ({ url, channels }) => {
        const token = localStorage.getItem("token");
        return Promise.all(
          channels.map(async (channel_name) => {
            const reply = await fetch(`${url}/api/broadcasting/auth`, {
              method: "POST",
              headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
              body: JSON.stringify({ socket_id: "1234.5678", channel_name }),
            });
            return reply.status;
          }),
        );
      },
      { url: service.url, channels: foreign },
    );
    expect(statuses).toEqual([403, 403]);

    // The same protocol client the interface uses, with the member's session: the foreign
    // subscriptions fail, and events published there never arrive while the member's own do.
    const client = new Pusher(KEY, {
      cluster: "mt1",
      wsHost: "127.0.0.1",
      wsPort: service.port,
      forceTLS: false,
      enabledTransports: ["ws"],
      disableStats: true,
      channelAuthorization: {
        customHandler: ({ socketId, channelName }, callback) => {
          fetch(`${service.url}/api/broadcasting/auth`, {
            method: "POST",
            headers: {
              "Content-Type": "application/json",
              Authorization: `Bearer ${member.token}`,
            },
            body: JSON.stringify({ socket_id: socketId, channel_name: channelName }),
          })
            .then(async (reply) => {
              if (!reply.ok) throw new Error(`refused with status ${reply.status}`);
              callback(null, (await reply.json()) as { auth: string });
            })
            .catch((error: Error) => callback(error, null));
        },
      },
    });
    try {
      const received: string[] = [];
      const failures = await Promise.all(
        foreign.map(
          (name) =>
            new Promise<unknown>((resolve) => {
              const channel = client.subscribe(name);
              channel.bind_global((event: string) => {
                if (!event.startsWith("pusher:")) received.push(`${name} ${event}`);
              });
              channel.bind("pusher:subscription_error", resolve);
              channel.bind("pusher:subscription_succeeded", () => resolve("subscribed"));
            }),
        ),
      );
      for (const failure of failures) expect(failure).not.toBe("subscribed");

      const ownChannel = `private-enterprise.${demo.id}.user.${member.id}`;
      const ready = new Promise<void>((resolve) =>
        client.subscribe(ownChannel).bind("pusher:subscription_succeeded", () => resolve()),
      );
      await ready;
      const control = new Promise<void>((resolve) =>
        client.channel(ownChannel).bind("control", () => resolve()),
      );
      for (const name of foreign) await publisher.trigger(name, "enterprise.role.updated", {});
      // Delivery on one connection keeps publish order: once the control event is here, the
      // foreign ones would have been too.
      await publisher.trigger(ownChannel, "control", {});
      await control;
      expect(received).toEqual([]);
    } finally {
      client.disconnect();
    }
  });
});
