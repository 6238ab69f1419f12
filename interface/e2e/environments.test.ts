// Environments in Chromium against the real local service with the demo data: the sidebar's
// folders, favourites and environments; a new environment reaching another member's window
// live and leaving it when made private; the replacement dialog for an organisation's last
// environment; and a broken environment link.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "../../e2e-support/browser";
import { callApi, signInByApi, startService, type RunningService } from "../../e2e-support/service";
import { pt, signedInPage } from "./support";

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
interface FolderEntry {
  folder: { id: number; name: string; environments: { name: string }[]; children: FolderEntry[] };
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: Account;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, token: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, token, init);

beforeAll(async () => {
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  const list = await api<{ enterprises: Enterprise[] }>(
    `/enterprise/user?user_id=${owner.id}`,
    owner.token,
  );
  demo = list.body.enterprises[0];
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function signedInWindow(email: string, enterpriseUuid = demo.uuid): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, PASSWORD);
  contexts.push(context);
  if (!page.url().endsWith(`/c/${enterpriseUuid}`)) {
    await page.goto(`/c/${enterpriseUuid}`);
    await page.waitForURL(`**/c/${enterpriseUuid}`);
  }
  await page.getByTestId("environment-tree").waitFor();
  return page;
}

const tree = (page: Page) => page.getByTestId("environment-tree");
const folderRow = (page: Page, name: string) =>
  tree(page).getByTestId("sidebar-folder").filter({ hasText: name });
const environmentRow = (page: Page, name: string) =>
  tree(page).getByTestId("sidebar-environment").filter({ hasText: name });

async function openFolder(page: Page, name: string) {
  const row = folderRow(page, name).first();
  if ((await row.getAttribute("aria-expanded")) !== "true") await row.click();
}

async function demoTree() {
  const reply = await api<{ folders: FolderEntry[]; environments: { name: string }[] }>(
    `/folder?enterprise_id=${demo.id}&user_id=${owner.id}`,
    owner.token,
  );
  expect(reply.status).toBe(200);
  return reply.body;
}

describe("environments", () => {
  it("shows the demo owner's folders and environments, and favourites chosen with the star", async () => {
    const seeded = await demoTree();
    expect(seeded.folders.length).toBeGreaterThanOrEqual(2);
    const page = await signedInWindow(OWNER);
    for (const { folder } of seeded.folders) await folderRow(page, folder.name).first().waitFor();
    for (const environment of seeded.environments) {
      await environmentRow(page, environment.name).first().waitFor();
    }
    const first = seeded.folders[0].folder;
    await openFolder(page, first.name);
    const favourite = first.environments[0].name;
    await environmentRow(page, favourite).first().click();
    await page.getByTestId("environment-page").waitFor();
    const star = page.locator(".star-button");
    if ((await star.getAttribute("aria-pressed")) !== "true") await star.click();
    await page
      .getByTestId("sidebar-favourites")
      .getByTestId("sidebar-environment")
      .filter({ hasText: favourite })
      .waitFor();
    await page.reload();
    await page.getByTestId("sidebar-favourites").filter({ hasText: favourite }).waitFor();

    // An older link without the organisation opens the same environment under it.
    const environmentPath = new URL(page.url()).pathname.replace(`/c/${demo.uuid}`, "");
    await page.goto(environmentPath);
    await page.waitForURL(`**/c/${demo.uuid}${environmentPath}`);
    await page.getByTestId("environment-page").waitFor();

    // The header's folder chip names the folder and opens any folder's page.
    const chip = page.getByTestId("folder-chip");
    await chip.getByText(first.name).waitFor();
    await chip.getByRole("button").click();
    await chip.getByRole("option", { name: first.name }).click();
    await page.waitForURL(`**/c/${demo.uuid}/f/${first.id}`);
  });

  it("sends a new environment to another member's window live, and takes it away when made private", async () => {
    const folder = (await demoTree()).folders[0].folder;
    const ownerPage = await signedInWindow(OWNER);
    const memberPage = await signedInWindow(MEMBER);
    await openFolder(memberPage, folder.name);
    const name = `Campanha ${Date.now() % 100000}`;

    await tree(ownerPage)
      .getByRole("button", { name: pt("register_environments_or_folders") })
      .click();
    const dialog = ownerPage.getByTestId("create-environment-dialog");
    await dialog.getByPlaceholder(pt("enter_environment_name")).fill(name);
    await dialog.getByRole("option", { name: folder.name }).first().click();
    await dialog.getByRole("button", { name: pt("save_text") }).click();
    await ownerPage.getByText(pt("new_database_created_successfully")).waitFor();

    // No reload in the member's window: the tree follows the live event.
    await environmentRow(memberPage, name).waitFor({ timeout: 15_000 });

    await openFolder(ownerPage, folder.name);
    await environmentRow(ownerPage, name).click();
    await ownerPage.getByTestId("environment-page").waitFor();
    // The settings open beside the board.
    await ownerPage.getByTestId("personalize-button").click();
    await ownerPage
      .getByTestId("environment-settings")
      .getByRole("radio", { name: /Privado/ })
      .check();
    await ownerPage.getByText(pt("permissions_updated_successfully")).waitFor();

    await environmentRow(memberPage, name).waitFor({ state: "detached", timeout: 15_000 });
    await environmentRow(ownerPage, name).waitFor();
  });

  it("offers to replace an organisation's only environment instead of deleting it", async () => {
    const created = await api<{ enterprise?: Enterprise } & Partial<Enterprise>>(
      "/enterprise",
      owner.token,
      {
        method: "POST",
        body: {
          name: "Única",
          user_id: owner.id,
          description: "",
          photo: "",
          links: "",
          is_new_enterprise: true,
        },
      },
    );
    const enterprise = (created.body.enterprise ?? created.body) as Enterprise;
    const existing = await api<{ environments: { id: number }[] }>(
      `/environment/user?enterprise_id=${enterprise.id}`,
      owner.token,
    );
    if (existing.body.environments.length === 0) {
      const made = await fetch(`${service.url}/api/environment`, {
        method: "POST",
        headers: {
          Authorization: `Bearer ${owner.token}`,
          "Content-Type": "application/json",
          "X-Enterprise-Id": enterprise.uuid,
        },
        body: JSON.stringify({
          name: "Primeiro ambiente",
          user_id: owner.id,
          enterprise_id: enterprise.id,
          permission: "public",
          photo: "",
          folder_id: null,
          lead: true,
          color: "#3b82f6",
        }),
      });
      expect(made.status).toBeLessThan(300);
    }
    const page = await signedInWindow(OWNER, enterprise.uuid);
    const row = tree(page).getByTestId("sidebar-environment").first();
    const oldName = (await row.innerText()).trim();
    await row.hover();
    await row.getByRole("button", { name: pt("more_options") }).click();
    await page.getByRole("menuitem", { name: pt("exclude_item") }).click();
    await page
      .getByTestId("confirm-dialog")
      .getByRole("button", { name: pt("exclude_item") })
      .click();

    const replacement = page.getByTestId("create-environment-dialog");
    await replacement.getByText(pt("last_environment_warning")).waitFor();
    // The environment came back to the tree: the organisation is never left without one.
    await tree(page).getByTestId("sidebar-environment").first().waitFor();
    expect(await replacement.getByRole("tab").count()).toBe(0);

    // Saving puts the new environment in the old one's place and opens it.
    await replacement.getByPlaceholder(pt("enter_environment_name")).fill("Substituto");
    await replacement.getByRole("button", { name: pt("save_text") }).click();
    await page.waitForURL(/\/e\/[^/]+\/k$/);
    await environmentRow(page, "Substituto").waitFor();
    await environmentRow(page, oldName).waitFor({ state: "detached" });
  });

  it("lands a broken environment link on the organisation page with the invalid-link toast", async () => {
    const page = await signedInWindow(OWNER);
    await page.goto(`/c/${demo.uuid}/e/00000000-0000-4000-8000-000000000000/k`);
    await page.waitForURL(`**/c/${demo.uuid}`);
    await page.getByText(pt("invalid_environment_url_redirected")).waitFor();
    await page
      .getByTestId("environment-unavailable")
      .getByText("Esta página não está disponível")
      .waitFor();
    await page
      .getByTestId("environment-unavailable")
      .getByRole("button", { name: "Voltar" })
      .click();
    expect(new URL(page.url()).pathname).toBe(`/c/${demo.uuid}`);
  });
});
