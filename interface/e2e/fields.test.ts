// Custom fields in Chromium against the real service with the demo data: a select field made in
// the settings panel's dialog, set on a card, shows its option in the option's colour on the
// card face, in another member's window live and in the card's detail; a file is uploaded to a
// file field and removed; an empty field leaves the detail while empty fields are hidden. The
// detail's field panel: "Campos visíveis" leaves fields out (kept after a reload), a custom field
// is hidden on the card and shown again from its menu, a select field's options are edited and a
// field deleted from the detail, and "Ver mais" shows the rows past the sixth.
// Screenshots go to build/screenshots.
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
import { signedInPage, toast } from "./support";

const PASSWORD = "vorn-demo-2026";
const OWNER = "demo@vorn.local";
const MANAGER = "gerente@vorn.local";
const MEMBER = "membro@vorn.local";
const SHOTS = join(repoRoot, "build/screenshots");

interface Enterprise {
  id: number;
  uuid: string;
}
interface EnvironmentRecord {
  id: number;
  uuid: string;
  name: string;
}
interface InputRecord {
  id: number;
  name: string;
  type: string;
  option_selects: { id: number; content: string; color: string }[];
}

let service: RunningService;
let browser: Browser;
let demo: Enterprise;
let owner: { token: string; id: number };
let member: { token: string; id: number };
const environments = new Map<string, EnvironmentRecord>();
const contexts: BrowserContext[] = [];

const api = <T>(path: string, init: { method?: string; body?: unknown } = {}) =>
  callApi<T>(service, path, owner.token, init);

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  service = await startService({ seedDemo: true });
  browser = await launchChromium();
  owner = await signInByApi(service, OWNER, PASSWORD);
  member = await signInByApi(service, MEMBER, PASSWORD);
  const list = await api<{ enterprises: Enterprise[] }>(`/enterprise/user?user_id=${owner.id}`);
  demo = list.body.enterprises[0];
  const found = await api<{ environments: EnvironmentRecord[] }>(
    `/environment/user?enterprise_id=${demo.id}`,
  );
  for (const e of found.body.environments) environments.set(e.name, e);
});

afterAll(async () => {
  for (const context of contexts) await context.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

function environment(name: string): EnvironmentRecord {
  const found = environments.get(name);
  if (!found) throw new Error(`the demo has no ${name} environment`);
  return found;
}

async function signedInBoard(email: string, name: string): Promise<Page> {
  const { context, page } = await signedInPage(browser, service.url, email, PASSWORD);
  contexts.push(context);
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(`/c/${demo.uuid}/e/${environment(name).uuid}/k`);
  await page.getByTestId("board-column").first().waitFor();
  return page;
}

async function inputsOf(name: string): Promise<InputRecord[]> {
  const reply = await api<{ inputs: InputRecord[] }>(`/inputs/${environment(name).id}`);
  return reply.body.inputs;
}

const face = (page: Page, cardId: number) =>
  page.locator(`[data-testid="card-face"][data-card-id="${cardId}"]`);

describe("custom fields", () => {
  it("a select field made in the settings shows its option in colour on the faces, live", async () => {
    const ownerPage = await signedInBoard(OWNER, "Produto");
    const managerPage = await signedInBoard(MANAGER, "Produto");
    await ownerPage.getByTestId("personalize-button").click();
    const section = ownerPage.getByTestId("fields-section");
    await section.waitFor();
    await section.getByTestId("field-row").first().waitFor();
    await section.getByTestId("add-field").click();
    const dialog = ownerPage.getByTestId("field-dialog");
    await dialog.getByPlaceholder("Digite o nome do campo...").fill("Aprovação");
    await dialog.locator("select").selectOption("select");
    // Saving with a blank option is refused with the dialog's own message.
    await dialog.getByRole("button", { name: "Salvar" }).click();
    await dialog.getByText("Todas as opções precisam ter um valor.").waitFor();
    await dialog.getByPlaceholder("Opção 1").fill("Pendente");
    await dialog.getByRole("button", { name: /Adicionar Opção/ }).click();
    await dialog.getByPlaceholder("Opção 2").fill("Aprovada");
    await dialog.locator('input[type="color"]').nth(1).fill("#16a34a");
    await ownerPage.screenshot({ path: join(SHOTS, "field-dialog.png") });
    await dialog.getByRole("button", { name: "Salvar" }).click();
    await dialog.waitFor({ state: "detached" });
    await section.locator('[data-field-name="Aprovação"]').waitFor();
    await section.screenshot({ path: join(SHOTS, "fields-settings.png") });

    const field = (await inputsOf("Produto")).find((input) => input.name === "Aprovação");
    expect(field?.option_selects.map((o) => [o.content, o.color])).toEqual([
      ["Pendente", expect.stringMatching(/^#[0-9a-f]{6}$/)],
      ["Aprovada", "#16a34a"],
    ]);
    const cardId = Number(
      await ownerPage.getByTestId("card-face").first().getAttribute("data-card-id"),
    );
    const approved = field?.option_selects[1];
    // Another member sets it: both open boards follow live.
    const saved = await callApi(service, "/inputs/add-content", member.token, {
      method: "PUT",
      body: {
        card_id: cardId,
        input_card_id: field?.id,
        content: "null",
        option_select_id: approved?.id,
        content_id: 0,
        relation_card_id: null,
        relation_environment_id: null,
      },
    });
    expect(saved.status).toBe(200);
    for (const page of [ownerPage, managerPage]) {
      const chip = face(page, cardId).locator(".face-input", { hasText: "Aprovada" });
      await chip.waitFor({ timeout: 15_000 });
      await expect
        .poll(() => chip.evaluate((node) => getComputedStyle(node).backgroundColor))
        .toBe("rgb(22, 163, 74)");
    }
    await face(ownerPage, cardId).screenshot({ path: join(SHOTS, "field-face.png") });

    // The card's detail lists the field with the chosen option as a chip in its colour.
    await face(ownerPage, cardId).click();
    const row = ownerPage.locator('[data-testid^="card-field-"][data-field-name="Aprovação"]');
    await row.getByText("Aprovada").waitFor({ timeout: 15_000 });
    await ownerPage.getByTestId("card-detail").screenshot({
      path: join(SHOTS, "field-detail.png"),
    });
  });

  it("uploads a file to a file field and removes it; an empty field leaves the detail while empty fields are hidden", async () => {
    const page = await signedInBoard(OWNER, "Suporte ao Cliente");
    const first = page.getByTestId("card-face").first();
    const cardId = Number(await first.getAttribute("data-card-id"));
    await first.click();
    const row = page.locator('[data-testid^="card-field-"][data-field-name="Anexos do cliente"]');
    // Past the sixth row of "Campos personalizados".
    await page.getByTestId("card-fields-more").click();
    await row.waitFor({ timeout: 15_000 });
    // The chooser is ours, in the page's language, and a long name gives way inside the row.
    const chooser = row.getByLabel("Escolher arquivo");
    await chooser.setInputFiles({
      name: "contrato-de-prestacao-de-servicos-assinado-em-janeiro-de-2027.pdf",
      mimeType: "application/pdf",
      buffer: Buffer.from("%PDF-1.4 longo"),
    });
    const chosen = row.getByTestId("field-file-chosen");
    await expect.poll(() => chosen.textContent()).toMatch(/^contrato-de-prestacao.*2027\.pdf$/);
    const fits = await row.evaluate((element) => {
      const edge = element.getBoundingClientRect().right;
      const name = element.querySelector<HTMLElement>('[data-testid="field-file-chosen"]');
      const parts = element.querySelectorAll(".field-file-add > *");
      return {
        inside: [...parts].every((part) => part.getBoundingClientRect().right <= edge + 0.5),
        cut: name !== null && name.scrollWidth > name.clientWidth,
        oneLine: new Set(
          [...parts].map((part) => {
            const box = part.getBoundingClientRect();
            return Math.round(box.top + box.height / 2);
          }),
        ).size,
      };
    });
    expect(fits).toEqual({ inside: true, cut: true, oneLine: 1 });
    await chooser.setInputFiles({
      name: "contrato.pdf",
      mimeType: "application/pdf",
      buffer: Buffer.from("%PDF-1.4 contrato"),
    });
    await row.getByRole("button", { name: "Adicionar" }).click();
    await row.getByRole("link", { name: /contrato\.pdf/ }).waitFor({ timeout: 15_000 });
    await page.getByTestId("card-detail").screenshot({ path: join(SHOTS, "field-file.png") });
    await row.getByRole("button", { name: /Remover contrato\.pdf/ }).click();
    await row.getByRole("button", { name: "Excluir" }).click();
    await row.getByRole("link", { name: /contrato\.pdf/ }).waitFor({ state: "detached" });
    // The link leaves at once; the service has let go of the file once the toast says so.
    await toast(page, "Arquivo deletado com sucesso").waitFor();
    const stored = await api<{ files: { name: string }[] }>(`/inputs/find-by-card-id/${cardId}`);
    expect(stored.body.files.map((file) => file.name)).not.toContain("contrato.pdf");

    // With empty fields hidden, the empty file field leaves the detail.
    const hidden = await api("/hiddeninputnull", {
      method: "POST",
      body: { environment_id: environment("Suporte ao Cliente").id },
    });
    expect(hidden.status).toBe(200);
    await page.reload();
    await page.getByTestId("field-panel").waitFor();
    await page.getByTestId("field-panel").getByText("Cliente").first().waitFor();
    // The flag arrives after the rows: until it does the empty field is still listed, perhaps
    // behind "Ver mais". Count it only with every row of the section drawn.
    const more = page.getByTestId("card-fields-more");
    await expect
      .poll(
        async () => {
          if ((await more.count()) > 0 && (await more.getAttribute("aria-expanded")) !== "true") {
            await more.click();
            return "collapsed";
          }
          return row.count();
        },
        { timeout: 15_000 },
      )
      .toBe(0);
  });
});

describe("the detail's field panel", () => {
  const panelOf = (page: Page) => page.getByTestId("field-panel");
  const row = (page: Page, name: string) =>
    panelOf(page).locator(`[data-testid^="card-field-"][data-field-name="${name}"]`);

  async function openFirstCard(page: Page): Promise<number> {
    const first = page.getByTestId("card-face").first();
    const cardId = Number(await first.getAttribute("data-card-id"));
    await first.click();
    await panelOf(page).waitFor();
    await panelOf(page).locator('[data-testid^="card-field-"]').first().waitFor();
    return cardId;
  }

  async function fieldMenu(page: Page, name: string, entry: string) {
    await row(page, name)
      .getByRole("button", { name: `Mais opções: ${name}` })
      .click();
    await row(page, name).getByRole("menuitem", { name: entry }).click();
  }

  it('a field switched off in "Campos visíveis" leaves the detail and stays off after a reload', async () => {
    const page = await signedInBoard(OWNER, "Diretoria");
    await openFirstCard(page);
    await panelOf(page).getByTestId("field-phone").waitFor();
    await row(page, "Valor (R$)").waitFor();
    await page.getByTestId("visible-fields-button").click();
    const popover = page.getByTestId("visible-fields");
    await page.screenshot({ path: join(SHOTS, "fields-visible-popover.png") });
    for (const name of ["Telefone", "Valor (R$)", "Descrição"]) {
      const toggle = popover.getByRole("switch", { name });
      await expect.poll(() => toggle.getAttribute("aria-checked")).toBe("true");
      // The switch turns at once; the service's record is read below, so wait for each save.
      const kept = page.waitForResponse(
        (reply) => reply.url().includes("/field-visibility") && reply.request().method() === "PUT",
      );
      await toggle.click();
      await expect.poll(() => toggle.getAttribute("aria-checked")).toBe("false");
      expect((await kept).ok()).toBe(true);
    }
    await panelOf(page).getByTestId("field-phone").waitFor({ state: "detached" });
    await row(page, "Valor (R$)").waitFor({ state: "detached" });
    await expect.poll(() => page.locator(".doc-toolbar").count()).toBe(0);

    // The service kept each choice with the card-face part as it was.
    const read = await api<{
      environment: {
        fields: {
          native_fields: { key: string; view_option: string }[];
          custom_fields: { label: string; hide: number; view_option: string }[];
        };
      };
    }>(`/environment/${environment("Diretoria").uuid}/uuid`);
    const fields = read.body.environment.fields;
    expect(fields.native_fields.find((f) => f.key === "phone")?.view_option).toBe("CARD");
    expect(fields.native_fields.find((f) => f.key === "description")?.view_option).toBe("CARD");
    expect(fields.custom_fields.find((f) => f.label === "Valor (R$)")).toMatchObject({
      hide: 0,
      view_option: "ONLY_CARD",
    });

    await page.reload();
    await panelOf(page).waitFor();
    await row(page, "Decidir até").waitFor({ timeout: 15_000 });
    // Until the environment's record is read the panel shows every field: wait for its choices.
    await expect.poll(() => panelOf(page).getByTestId("field-phone").count()).toBe(0);
    await expect.poll(() => row(page, "Valor (R$)").count()).toBe(0);
    await expect.poll(() => page.locator(".doc-toolbar").count()).toBe(0);
    await page.getByTestId("visible-fields-button").click();
    const again = page.getByTestId("visible-fields");
    await expect
      .poll(() => again.getByRole("switch", { name: "Telefone" }).getAttribute("aria-checked"))
      .toBe("false");
    // Switched on again, the field comes back at once.
    await again.getByRole("switch", { name: "Valor (R$)" }).click();
    await row(page, "Valor (R$)").waitFor();
  });

  it("hides a custom field on the card face from its menu and shows it again", async () => {
    const page = await signedInBoard(OWNER, "Campanhas");
    const cardId = await openFirstCard(page);
    const onFace = () => face(page, cardId).locator('.face-input[title="Orçamento (R$)"]').count();
    await expect.poll(onFace).toBe(1);
    await row(page, "Orçamento (R$)")
      .getByRole("button", { name: /Mais opções/ })
      .click();
    await page.screenshot({ path: join(SHOTS, "fields-row-menu.png") });
    await row(page, "Orçamento (R$)").getByRole("menuitem", { name: "Ocultar campo" }).click();
    // The detail keeps the field, marked as hidden on the card; the face leaves it out.
    await row(page, "Orçamento (R$)").getByRole("img", { name: "Oculto no card" }).waitFor();
    await expect.poll(onFace, { timeout: 15_000 }).toBe(0);
    const budget = async () =>
      (await inputsOf("Campanhas")).find((input) => input.name === "Orçamento (R$)") as unknown as {
        hide: number;
        view_option: string;
      };
    // The detail changes at once; the service's copy follows when the request is done.
    await expect.poll(budget).toMatchObject({ hide: 1, view_option: "ONLY_DETAIL" });

    await fieldMenu(page, "Orçamento (R$)", "Mostrar campo");
    await row(page, "Orçamento (R$)")
      .getByRole("img", { name: "Oculto no card" })
      .waitFor({ state: "detached" });
    await expect.poll(onFace, { timeout: 15_000 }).toBe(1);
    await expect.poll(budget).toMatchObject({ hide: 0, view_option: "ONLY_DETAIL" });
  });

  it("edits a select field's options and deletes a field from the detail's menus", async () => {
    const page = await signedInBoard(OWNER, "Campanhas");
    await openFirstCard(page);
    await fieldMenu(page, "Canal", "Editar campo");
    const dialog = page.getByTestId("field-dialog");
    await dialog.getByRole("heading", { name: "Editar campo" }).waitFor();
    // The detail changes the name and the options, never the type.
    await expect.poll(() => dialog.locator("select").first().isDisabled()).toBe(true);
    await dialog.locator('input[value="LinkedIn"]').fill("LinkedIn Ads");
    const rows = dialog.locator(".field-option-row");
    await rows
      .filter({ has: page.locator('input[value="E-mail"]') })
      .getByRole("button")
      .click();
    await dialog.getByRole("button", { name: /Adicionar Opção/ }).click();
    await dialog.getByPlaceholder("Opção 3").fill("TikTok");
    await page.screenshot({ path: join(SHOTS, "fields-edit-dialog.png") });
    await dialog.getByRole("button", { name: "Salvar" }).click();
    await dialog.waitFor({ state: "detached" });
    for (const text of [
      "Opção criada com sucesso!",
      "Opção removida com sucesso!",
      "Campo alterado com sucesso!",
    ])
      await toast(page, text).waitFor();
    const canal = (await inputsOf("Campanhas")).find((input) => input.name === "Canal");
    expect(canal?.option_selects.map((o) => [o.content, o.color])).toEqual([
      ["Instagram", "#db2777"],
      // A renamed option keeps its colour.
      ["LinkedIn Ads", "#0284c7"],
      ["TikTok", expect.stringMatching(/^#[0-9a-f]{6}$/)],
    ]);
    // The detail's editor offers the options as they now are.
    await row(page, "Canal").locator('[data-testid^="field-select-"]').click();
    const menu = row(page, "Canal").getByRole("menu");
    await menu.getByRole("menuitem", { name: "TikTok" }).waitFor({ timeout: 15_000 });
    await expect.poll(() => menu.getByRole("menuitem", { name: "E-mail" }).count()).toBe(0);
    // Escape closes the menu, not the card's detail around it.
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await panelOf(page).count()).toBe(1);

    await fieldMenu(page, "Peça final", "Deletar");
    const confirm = page.getByTestId("delete-field-dialog");
    await confirm
      .getByText(
        "Deseja realmente deletar o campo?, se caso houver valor no campo irá ser deletado",
      )
      .waitFor();
    await confirm.getByRole("button", { name: "Excluir" }).click();
    await toast(page, "Campo excluído com sucesso!").waitFor();
    await row(page, "Peça final").waitFor({ state: "detached", timeout: 15_000 });
    expect((await inputsOf("Campanhas")).some((input) => input.name === "Peça final")).toBe(false);
  });

  it("a date field's day is picked in its popover, shown and stored as dd/MM/yyyy", async () => {
    const page = await signedInBoard(OWNER, "Produto");
    const cardId = await openFirstCard(page);
    const date = row(page, "Entrega prevista");
    await date.locator('[data-testid^="field-date-"]').click();
    const day = date.getByRole("dialog").locator('input[type="date"]');
    // The detail's due-date box must not take the popover's inputs for its own hidden one.
    expect(await day.evaluate((node) => getComputedStyle(node).opacity)).toBe("1");
    await page.screenshot({ path: join(SHOTS, "fields-date-popover.png") });
    await day.fill("2027-03-15");
    await date.getByRole("button", { name: "OK" }).click();
    await date.getByText("15/03/2027").waitFor();
    await expect
      .poll(async () => {
        const values = await api<{ content: { input_card_id: number; content: string }[] }>(
          `/inputs/find-by-card-id/${cardId}`,
        );
        const field = (await inputsOf("Produto")).find(
          (input) => input.name === "Entrega prevista",
        );
        return values.body.content.find((value) => value.input_card_id === field?.id)?.content;
      })
      .toBe("15/03/2027");
  });

  it("faces and the open detail follow a visibility chosen in the settings at once", async () => {
    const page = await signedInBoard(OWNER, "Suporte ao Cliente");
    const dueBadges = () => page.locator('[data-testid="card-face"] .face-due').count();
    await expect.poll(dueBadges).toBeGreaterThan(0);
    await page.getByTestId("personalize-button").click();
    const section = page.getByTestId("fields-section");
    await section.getByLabel("Visibilidade: Data de entrega").selectOption("DETAIL");
    await expect.poll(dueBadges).toBe(0);
    // The choice is drawn at once; the reload waits for the service to keep it.
    const kept = page.waitForResponse(
      (reply) =>
        reply.url().includes("/field-visibility") &&
        reply.request().postDataJSON()?.view_option === "CARD",
    );
    await section.getByLabel("Visibilidade: Etiquetas").selectOption("CARD");
    expect((await kept).ok()).toBe(true);
    await page.reload();
    // Faces drawn, each without its due date and with its labels.
    await expect
      .poll(() => page.locator('[data-testid="card-face"] .face-labels').count())
      .toBeGreaterThan(0);
    await expect.poll(dueBadges).toBe(0);
    // The detail shows the due date ("Exibir apenas em detalhes") and leaves the labels out.
    await openFirstCard(page);
    await panelOf(page).getByTestId("field-due-date").waitFor();
    await expect.poll(() => panelOf(page).getByTestId("field-labels").count()).toBe(0);
  });

  it('shows six rows of "Campos personalizados" until "Ver mais" is pressed', async () => {
    const page = await signedInBoard(OWNER, "Produto");
    await openFirstCard(page);
    const section = page.getByTestId("card-fields");
    const rows = section.locator("dl > .card-field");
    // E-mail, phone and every custom field of the environment.
    const total = 2 + (await inputsOf("Produto")).length;
    expect(total).toBeGreaterThan(6);
    await expect.poll(() => rows.count()).toBe(6);
    const more = section.getByTestId("card-fields-more");
    await expect.poll(() => more.textContent()).toBe(`Ver mais (+${total - 6})`);
    await more.click();
    await expect.poll(() => rows.count()).toBe(total);
    await expect.poll(() => more.textContent()).toBe("Ver menos");
    await panelOf(page).screenshot({ path: join(SHOTS, "fields-panel-expanded.png") });
    await more.click();
    await expect.poll(() => rows.count()).toBe(6);
    await panelOf(page).screenshot({ path: join(SHOTS, "fields-panel.png") });
  });
});
