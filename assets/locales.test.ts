// Checks the two translation tables as shipped: the exact key sets, the placeholders each text
// needs, plural pairs, the texts that screens quote verbatim, and that i18next resolves every key.
import i18next, { type TFunction } from "i18next";
import { beforeAll, describe, expect, it } from "vitest";
import expectedKeys from "./locales.keys.json";
import en from "./public/locales/en/translation.json";
import ptBR from "./public/locales/pt-BR/translation.json";

type Table = Record<string, unknown>;

// Keys nested as objects in the tables; every other key is flat, whatever punctuation it holds.
const GROUPS = [
  "sidebar",
  "calendar_page",
  "environment",
  "chat_page",
  "my_tasks",
  "notifications",
  "onboarding",
];

/** Dotted key → value; throws on a value that is neither a text nor a known group. */
function flatten(table: Table): Map<string, string> {
  const out = new Map<string, string>();
  const walk = (node: Table, prefix: string) => {
    for (const [key, value] of Object.entries(node)) {
      const path = prefix ? `${prefix}.${key}` : key;
      if (typeof value === "string") out.set(path, value);
      else if (
        value !== null &&
        typeof value === "object" &&
        (prefix || GROUPS.includes(key))
      )
        walk(value as Table, path);
      else
        throw new Error(`${path} holds ${JSON.stringify(value)}, not a text`);
    }
  };
  walk(table, "");
  return out;
}

const tables = {
  "pt-BR": { texts: flatten(ptBR), only: expectedKeys.ptOnly },
  en: { texts: flatten(en), only: expectedKeys.enOnly },
} as const;
type Lng = keyof typeof tables;
const LANGUAGES = Object.keys(tables) as Lng[];

const placeholders = (text: string) =>
  [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();
const tags = (text: string) =>
  [...text.matchAll(/<\/?[^>]*>/g)].map((m) => m[0]);

// A key written as a capitalised word or a phrase may read as itself in the language it is
// written in; `something_went_wrong` shows its own words in English, and `items` follows a count.
const SAME_AS_KEY_EN = ["something_went_wrong", "items"];
const phraseKey = (key: string) =>
  key.includes(" ") || /^\p{Lu}[^_]*$/u.test(key);
const mayEqualKey: Record<Lng, (key: string) => boolean> = {
  en: (key) =>
    SAME_AS_KEY_EN.includes(key) ||
    (phraseKey(key) && !expectedKeys.ptOnly.includes(key)),
  "pt-BR": (key) => phraseKey(key) && expectedKeys.ptOnly.includes(key),
};

describe("key sets", () => {
  it.each(LANGUAGES)(
    "%s holds exactly the shared keys and its own ones",
    (lng) => {
      const actual = [...tables[lng].texts.keys()].sort();
      const expected = [...expectedKeys.both, ...tables[lng].only].sort();
      expect(actual).toEqual(expected);
    },
  );

  it("keeps the language-only lists apart from the shared list", () => {
    const shared = new Set(expectedKeys.both);
    const overlap = [...expectedKeys.enOnly, ...expectedKeys.ptOnly].filter(
      (k) => shared.has(k),
    );
    expect(overlap).toEqual([]);
    expect(
      expectedKeys.enOnly.filter((k) => expectedKeys.ptOnly.includes(k)),
    ).toEqual([]);
  });
});

describe("texts", () => {
  it.each(LANGUAGES)("%s has no blank text", (lng) => {
    const blank = [...tables[lng].texts]
      .filter(([, text]) => text.trim() === "")
      .map(([k]) => k);
    expect(blank).toEqual([]);
  });

  it.each(LANGUAGES)("%s does not show a key in place of a text", (lng) => {
    const copied = [...tables[lng].texts]
      .filter(([key, text]) => text === key && !mayEqualKey[lng](key))
      .map(([k]) => k);
    expect(copied).toEqual([]);
  });

  it.each(LANGUAGES)("%s writes placeholders only as {{name}}", (lng) => {
    const malformed = [...tables[lng].texts]
      .filter(([, text]) => /[{}]/.test(text.replace(/\{\{\w+\}\}/g, "")))
      .map(([k, text]) => `${k}: ${text}`);
    expect(malformed).toEqual([]);
  });

  it("gives a shared key the same placeholders in both languages", () => {
    const differing = expectedKeys.both
      .filter(
        (k) =>
          placeholders(tables["pt-BR"].texts.get(k) ?? "").join() !==
          placeholders(tables.en.texts.get(k) ?? "").join(),
      )
      .map(
        (k) =>
          `${k}: ${tables["pt-BR"].texts.get(k)} | ${tables.en.texts.get(k)}`,
      );
    expect(differing).toEqual([]);
  });

  it("uses only balanced <strong> markup, the same in both languages", () => {
    const faults: string[] = [];
    for (const lng of LANGUAGES) {
      for (const [key, text] of tables[lng].texts) {
        const found = tags(text);
        if (found.some((t) => t !== "<strong>" && t !== "</strong>"))
          faults.push(`${lng} ${key}`);
        if (found.join("") !== "<strong></strong>".repeat(found.length / 2))
          faults.push(`${lng} ${key} unbalanced`);
      }
    }
    for (const key of expectedKeys.both) {
      const a = tags(tables["pt-BR"].texts.get(key) ?? "").join();
      if (a !== tags(tables.en.texts.get(key) ?? "").join())
        faults.push(`${key} differs`);
    }
    expect(faults).toEqual([]);
  });

  it.each(LANGUAGES)(
    "%s pairs every _one text with an _other text, both counting",
    (lng) => {
      const { texts } = tables[lng];
      const faults: string[] = [];
      for (const [key, text] of texts) {
        if (!key.endsWith("_one")) continue;
        const other = texts.get(`${key.slice(0, -4)}_other`);
        if (other === undefined) faults.push(`${key} has no _other`);
        else if (!text.includes("{{count}}") || !other.includes("{{count}}"))
          faults.push(`${key} pair without {{count}}`);
      }
      for (const [key, text] of texts) {
        if (
          key.endsWith("_other") &&
          text.includes("{{count}}") &&
          !texts.has(`${key.slice(0, -6)}_one`)
        )
          faults.push(`${key} has no _one`);
      }
      expect(faults).toEqual([]);
    },
  );
});

// Texts the screens quote word for word; null where the screen quotes none for that language.
const QUOTED: [key: string, ptBR: string | null, en: string | null][] = [
  ["connection_lost", "Conexão Perdida", "Connection Lost"],
  [
    "incorrect_login_data",
    "E-mail/senha incorretos!",
    "Incorrect email/password!",
  ],
  ["logged_out", "Você foi deslogado!", "You have been logged out!"],
  [
    "you_dont_have_permission",
    "Você não tem permissão.",
    "You don't have permission.",
  ],
  [
    "invalid_enterprise_url_unavailable",
    "O link da empresa é inválido e não está disponível.",
    "The company link is invalid and unavailable.",
  ],
  [
    "language_changed_successfully",
    "Idioma trocado com sucesso",
    "Language changed successfully",
  ],
  ["hello_name", "Olá, {{name}}", "Hello, {{name}}"],
  [
    "notifications.card_updated.message",
    "{{name}} fez alterações no card {{local}}",
    "{{name}} made changes to card {{local}}",
  ],
  ["pipeline_data_delete_count_one", "{{count}} item", "{{count}} item"],
  ["pipeline_data_delete_count_other", "{{count}} itens", "{{count}} items"],
  ["page_not_found", "Página não encontrada", null],
  ["chat_page.messages.unread_one", "{{count}} mensagem não lida", null],
  ["chat_page.messages.unread_other", "{{count}} mensagens não lidas", null],
  [
    "connection_lost_description",
    "Parece que você está offline. Verifique sua conexão com a internet e tente novamente.",
    null,
  ],
  ["try_again", "Tentar Novamente", null],
  ["more_options", "Mais opções", null],
  ["access_removed_title", null, "Access removed"],
  [
    "access_removed_description",
    null,
    "You are no longer part of this company. You will be automatically redirected.",
  ],
  ["understood_text", null, "Understood"],
  ["changed_title", null, "Changed title '{{oldTitle}}' to '{{NewTitle}}'"],
  [
    "changed_due_date",
    null,
    "Changed delivery date from '{{oldDate}}' to '{{newDate}}'",
  ],
  [
    "changed_field",
    null,
    "Changed the field {{field_label}} from '{{oldValue}}' to '{{newValue}}'",
  ],
  ["added_responsible_history", null, "Added {{responsible}} as responsible"],
  ["added_label", null, "Added label: {{label}}"],
  ["moved_card", null, "Moved card to: {{pipeline}}"],
  ["notifications.previous_history_count", null, "(+ {{count}} previous)"],
  ["notifications.updated_card_history", null, "Updated the card"],
  ["task_visible_to_all", null, "Visible to everyone in {{name}}"],
  ["task_private_only_me", null, "This task is visible only to you."],
  [
    "notifications.responsable_card.message",
    null,
    "{{name}} assigned you as responsible for card {{local}}",
  ],
  [
    "notifications.deadline_reached.message",
    null,
    "Attention: the deadline for card {{local}} has reached",
  ],
  [
    "notifications.enterprise_invite.title",
    "Novo convite de empresa",
    "New enterprise invitation",
  ],
  [
    "notifications.enterprise_invite.message",
    null,
    "You have been invited to the workspace {{name}}",
  ],
  [
    "last_environment_warning",
    null,
    "Create a new environment to replace the current one, as it cannot be deleted without at least one active environment.",
  ],
  ["trash_confirm_delete_item_title_single", null, 'Delete "{{name}}"?'],
  [
    "trash_confirm_delete_item_title_bulk",
    null,
    "Delete {{count}} items permanently?",
  ],
  ["cat_Vendas", null, "Sales"],
  ["templates_page_title", null, "Environment templates"],
  [
    "template_created_success_toast",
    "Modelo criado! O processamento em background foi iniciado.",
    null,
  ],
  [
    "template_public_hint",
    "Quando público, fica visível para outras empresas.",
    null,
  ],
  ["use_template", null, "Use this template"],
  ["my_templates", "Meus modelos", null],
  ["visit_created_model", "Visitar modelo criado", null],
  ["template_updated_successfully", "Template atualizado", null],
  ["template_deleted_successfully", "Template excluído", null],
  ["delete_template", "Excluir template", null],
  ["public", "Público", null],
  ["private", "Privado", null],
  ["included_tags", "Etiquetas", null],
  ["copied_to_clipboard", "Link copiado", null],
  ["onboarding.cancel_workspace", "Cancelar ambiente", null],
  ["export_started_title", null, "Export started"],
  ["register_contact", null, "Register contact"],
  ["contact-editor", null, "Contact editor"],
  ["user_name", null, "Name"],
  ["last_name_text", null, "Last name"],
  ["creation_date", null, "Creation date"],
  ["add_contact", null, "Add contact"],
  [
    "delete_enterprise_warning_modal",
    null,
    "This action is irreversible. Deleting the company will permanently remove all data:",
  ],
  ["onboarding.steps.usage_type.label", null, "How will you use it?"],
  ["onboarding.steps.tips.label", null, "Ready!"],
  ["onboarding.usage_type.individual_desc", "Uso pessoal ou freelancer", null],
  ["onboarding.role.owner", "Dono", null],
  ["onboarding.invite.skip", "Convidar mais tarde", null],
  ["onboarding.enterprise.avatar_hint", "PNG, JPG ou GIF · máx. 2MB", null],
  [
    "onboarding.welcome.feature_pipelines_title",
    "Organize no estilo Kanban",
    null,
  ],
  ["company_settings", null, "Settings"],
  ["summary_morning_label", null, "Morning (06:00)"],
  ["contact_created_successfully", null, "Contact created successfully!"],
  [
    "owner_cannot_be_removed",
    null,
    "The enterprise owner cannot be removed. It is necessary to indicate another owner beforehand.",
  ],
  ["unable_to_transfer_leads", null, "No tasks are associated with this user."],
  ["enter_a_valid_email", null, "Enter a valid email!"],
  ["innvitation_sent_successfully", null, "Invitation sent successfully"],
];

describe("quoted texts", () => {
  it.each(QUOTED)("%s reads as the screens quote it", (key, pt, english) => {
    if (pt !== null) expect(tables["pt-BR"].texts.get(key)).toBe(pt);
    if (english !== null) expect(tables.en.texts.get(key)).toBe(english);
  });
});

describe("lookup through i18next", () => {
  const t: Partial<Record<Lng, TFunction>> = {};

  beforeAll(async () => {
    const instance = i18next.createInstance();
    // Flat keys may carry ":" and "."; the namespace separator must not split them.
    await instance.init({
      lng: "pt-BR",
      fallbackLng: "pt-BR",
      nsSeparator: false,
      resources: { "pt-BR": { translation: ptBR }, en: { translation: en } },
      interpolation: { escapeValue: false },
    });
    for (const lng of LANGUAGES) t[lng] = instance.getFixedT(lng);
  });

  it.each(LANGUAGES)("%s resolves every key to its own text", (lng) => {
    const wrong = [...tables[lng].texts]
      .filter(([key, text]) => !text.includes("{{") && t[lng]!(key) !== text)
      .map(([key]) => key);
    expect(wrong).toEqual([]);
  });

  it.each([
    ["pt-BR", "chat_page.messages.unread", 1, "1 mensagem não lida"],
    ["pt-BR", "chat_page.messages.unread", 3, "3 mensagens não lidas"],
    ["en", "chat_page.messages.unread", 1, "1 unread message"],
    ["en", "chat_page.messages.unread", 12, "12 unread messages"],
    ["pt-BR", "pipeline_data_delete_count", 2, "2 itens"],
    ["en", "pipeline_data_delete_count", 1, "1 item"],
    ["en", "relative_minutes_ago", 5, "5 minutes ago"],
  ] as const)("%s %s with count %d reads %s", (lng, key, count, expected) => {
    expect(t[lng]!(key, { count })).toBe(expected);
  });

  it("falls back to Portuguese for a key only the Portuguese table has", () => {
    expect(t.en!("page_not_found")).toBe("Página não encontrada");
  });

  it("fills the placeholders the callers pass", () => {
    expect(
      t.en!("notifications.card_updated.message", {
        name: "Ana",
        local: "Q3 plan",
      }),
    ).toBe("Ana made changes to card Q3 plan");
    expect(t["pt-BR"]!("changed_status", { status: "Concluído" })).toBe(
      "Alterou o status para: Concluído",
    );
  });
});
