// A relation to a card its reader may not read, in Chromium against the real service with the
// demo data, two people at once: the demo's member (edit in "Produto", no access to the private
// "Diretoria") sees a neutral chip on the board face and in the card detail, never the related
// card's title, cannot open it, and can still clear the value; the owner sees the title on both.
// Screenshots go to build/screenshots.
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
import {
  pt,
  restrictedRelation,
  signedInPage,
  type NamedRecord,
  type RestrictedRelation,
} from "./support";

const OWNER = "demo@vorn.local";
const MEMBER = "membro@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");
const SECRET = "Reajuste da folha 2027";

let service: RunningService;
let browser: Browser;
let owner: { token: string; id: number };
let demo: NamedRecord;
let produto: NamedRecord;
let holder: RestrictedRelation["holder"];
let fieldId: number;
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, DEMO_PASSWORD);
  ({ demo, produto, holder, fieldId } = await restrictedRelation(
    service,
    owner,
    "Plano de contratações do segundo semestre",
    SECRET,
  ));
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function boardOf(email: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, DEMO_PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1440, height: 900 });
  await page.goto(`/c/${demo.uuid}/e/${produto.uuid}/k`);
  await page.locator(`[data-testid="card-face"][data-card-id="${holder.id}"]`).waitFor();
  return page;
}

const faceOf = (page: Page) =>
  page.locator(`[data-testid="card-face"][data-card-id="${holder.id}"]`);

async function openDetail(page: Page) {
  await faceOf(page).click();
  await page.getByTestId("card-detail").waitFor();
  const row = page.getByTestId(`card-field-${fieldId}`);
  // "Decisão da diretoria" may sit past the sixth field row, behind "Ver mais".
  const more = page.getByTestId("card-fields-more");
  await row.or(more).first().waitFor();
  if ((await row.count()) === 0) await more.click();
  return row;
}

describe("a relation to a card the reader may not read", () => {
  it("shows the member a neutral chip on the face and in the detail, and the owner the title", async () => {
    const [member, ownerPage] = await Promise.all([boardOf(MEMBER), boardOf(OWNER)]);

    const memberFace = faceOf(member);
    await expect.poll(() => memberFace.textContent()).toContain(pt("restricted_task"));
    expect(await memberFace.textContent()).not.toContain(SECRET);
    await memberFace.screenshot({ path: join(SHOTS, "relation-restricted-face.png") });
    await member.screenshot({ path: join(SHOTS, "relation-restricted-board.png") });
    await expect.poll(() => faceOf(ownerPage).textContent()).toContain(SECRET);

    const memberRow = await openDetail(member);
    const chip = memberRow.getByTestId(`field-chip-${fieldId}`);
    await expect.poll(() => chip.textContent()).toContain(pt("restricted_task"));
    // The chip opens nothing: there is no related card to open.
    expect(await memberRow.getByTestId(`field-relation-open-${fieldId}`).count()).toBe(0);
    expect(await member.getByTestId("card-detail").textContent()).not.toContain(SECRET);
    await member.screenshot({ path: join(SHOTS, "relation-restricted-detail.png") });

    const ownerRow = await openDetail(ownerPage);
    await expect
      .poll(() => ownerRow.getByTestId(`field-relation-open-${fieldId}`).textContent())
      .toBe(SECRET);

    // The member holds "edit" in Produto: the value can still be cleared.
    await chip.getByRole("button", { name: pt("remove_text") }).click();
    await expect.poll(() => chip.count()).toBe(0);
    await expect
      .poll(async () => {
        const values = await api<{ content: { input_card_id: number }[] }>(
          `/inputs/find-by-card-id/${holder.id}`,
        );
        return values.body.content.some((value) => value.input_card_id === fieldId);
      })
      .toBe(false);
    expect(await faceOf(member).textContent()).not.toContain(pt("restricted_task"));
  });
});
