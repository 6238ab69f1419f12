// The card's description in a block editor. The document is stored as the editor holds it
// (logic/document). Saves go 500 ms after the last change and at once when the editor loses
// focus or the card closes; while one runs, leaving the page asks first.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { createEditor, Transforms, type Descendant, type Element as SlateElement } from "slate";
import { withHistory } from "slate-history";
import {
  Editable,
  ReactEditor,
  Slate,
  useSlateStatic,
  withReact,
  type RenderElementProps,
  type RenderLeafProps,
} from "slate-react";
import { notify } from "../../../core/shell/toast";
import { collectMentions } from "../../../core/work/cards";
import { patchCardCopies } from "../../../core/work/cards/copies";
import { saveContent } from "../api/requests";
import type { DetailCard } from "../api/types";
import {
  insertLink,
  isBlockOn,
  isMarkOn,
  loadDocument,
  saveDocument,
  toggleBlock,
  toggleMark,
  withDocumentRules,
  type BlockKind,
  type Mark,
} from "../logic/document";

const SAVE_DELAY_MS = 500;
const LEAVE_WARNING = "Tem certeza de que deseja sair? As alterações ainda estão sendo salvas.";

type AnyElement = SlateElement & Record<string, unknown>;

function TodoBox({ element }: { element: AnyElement }) {
  const editor = useSlateStatic();
  return (
    <input
      type="checkbox"
      contentEditable={false}
      checked={element.checked === true}
      onChange={(e) => {
        const path = ReactEditor.findPath(editor as ReactEditor, element);
        Transforms.setNodes(editor, { checked: e.target.checked } as Partial<SlateElement>, {
          at: path,
        });
      }}
    />
  );
}

function Block({ attributes, children, element }: RenderElementProps) {
  const el = element as AnyElement;
  const indent = Number(el.indent ?? 0);
  const style = indent > 0 ? { marginLeft: `${indent * 1.2}rem` } : undefined;
  if (typeof el.listStyleType === "string") {
    const kind = el.listStyleType;
    return (
      <div {...attributes} className={`doc-list doc-${kind}`} style={style}>
        {kind === "todo" ? (
          <TodoBox element={el} />
        ) : (
          <span contentEditable={false} className="doc-marker" />
        )}
        <span className={kind === "todo" && el.checked === true ? "doc-done" : undefined}>
          {children}
        </span>
      </div>
    );
  }
  switch (el.type) {
    case "h1":
      return <h1 {...attributes}>{children}</h1>;
    case "h2":
      return <h2 {...attributes}>{children}</h2>;
    case "h3":
      return <h3 {...attributes}>{children}</h3>;
    case "blockquote":
      return <blockquote {...attributes}>{children}</blockquote>;
    case "code_block":
      return <pre {...attributes}>{children}</pre>;
    case "code_line":
      return (
        <code {...attributes} className="doc-code-line">
          {children}
        </code>
      );
    case "a":
      return (
        <a {...attributes} href={String(el.url ?? "")} target="_blank" rel="noreferrer">
          {children}
        </a>
      );
    case "img":
      return (
        <div {...attributes}>
          <img contentEditable={false} src={String(el.url ?? "")} alt="" className="doc-image" />
          {children}
        </div>
      );
    default:
      return (
        <p {...attributes} style={style}>
          {children}
        </p>
      );
  }
}

function Leaf({ attributes, children, leaf }: RenderLeafProps) {
  const marks = leaf as unknown as Record<string, unknown>;
  let out = children;
  if (marks.bold) out = <strong>{out}</strong>;
  if (marks.italic) out = <em>{out}</em>;
  if (marks.underline) out = <u>{out}</u>;
  if (marks.strikethrough) out = <s>{out}</s>;
  if (marks.code) out = <code>{out}</code>;
  return <span {...attributes}>{out}</span>;
}

const MARK_BUTTONS: readonly { mark: Mark; label: string; title: string }[] = [
  { mark: "bold", label: "B", title: "bold" },
  { mark: "italic", label: "I", title: "italic" },
  { mark: "underline", label: "U", title: "underline" },
  { mark: "strikethrough", label: "S", title: "strikethrough" },
  { mark: "code", label: "</>", title: "code" },
];
const BLOCK_BUTTONS: readonly { kind: BlockKind; label: string }[] = [
  { kind: "h1", label: "H1" },
  { kind: "h2", label: "H2" },
  { kind: "h3", label: "H3" },
  { kind: "disc", label: "•" },
  { kind: "decimal", label: "1." },
  { kind: "todo", label: "☑" },
  { kind: "blockquote", label: "❝" },
];

export function DescriptionEditor({ card, canEdit }: { card: DetailCard; canEdit: boolean }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const editor = useMemo(() => withDocumentRules(withHistory(withReact(createEditor()))), []);
  const initial = useMemo(() => loadDocument(card.content), [card.id]); // eslint-disable-line react-hooks/exhaustive-deps
  const stored = useRef(typeof card.content === "string" ? card.content : "");
  const pending = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [saving, setSaving] = useState(0);
  const [, redraw] = useState(0);

  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const content = pending.current;
    pending.current = null;
    if (content === null || content === stored.current) return;
    stored.current = content;
    setSaving((n) => n + 1);
    const mentions = collectMentions(JSON.parse(content));
    patchCardCopies(queryClient, { id: card.id, uuid: card.uuid }, { content });
    saveContent(card.id, content, mentions)
      .catch(() => notify.error(t("something_went_wrong")))
      .finally(() => setSaving((n) => n - 1));
  }, [card.id, card.uuid, queryClient, t]);

  // Closing the card sends what is waiting.
  useEffect(() => () => flush(), [flush]);

  useEffect(() => {
    if (saving === 0) return undefined;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = LEAVE_WARNING;
      return LEAVE_WARNING;
    };
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [saving]);

  const onChange = (value: Descendant[]) => {
    redraw((n) => n + 1);
    if (!canEdit) return;
    const isContentChange = editor.operations.some((op) => op.type !== "set_selection");
    if (!isContentChange) return;
    pending.current = saveDocument(value);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(flush, SAVE_DELAY_MS);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!(event.metaKey || event.ctrlKey)) return;
    const mark = ({ b: "bold", i: "italic", u: "underline" } as Record<string, Mark>)[
      event.key.toLowerCase()
    ];
    if (mark) {
      event.preventDefault();
      toggleMark(editor, mark);
    }
  };

  return (
    <section className="description" aria-label={t("information_text")} data-testid="description">
      <h3 className="section-title">{t("information_text")}</h3>
      <Slate editor={editor} initialValue={initial} onChange={onChange}>
        {canEdit && (
          <div className="doc-toolbar" role="toolbar">
            {BLOCK_BUTTONS.map(({ kind, label }) => (
              <button
                key={kind}
                type="button"
                className={isBlockOn(editor, kind) ? "on" : undefined}
                onMouseDown={(e) => {
                  e.preventDefault();
                  toggleBlock(editor, kind);
                }}
              >
                {label}
              </button>
            ))}
            <span className="doc-sep" />
            {MARK_BUTTONS.map(({ mark, label, title }) => (
              <button
                key={mark}
                type="button"
                title={title}
                className={`mark-${mark}${isMarkOn(editor, mark) ? " on" : ""}`}
                onMouseDown={(e) => {
                  e.preventDefault();
                  toggleMark(editor, mark);
                }}
              >
                {label}
              </button>
            ))}
            <button
              type="button"
              onMouseDown={(e) => {
                e.preventDefault();
                const url = window.prompt("URL");
                if (url && /^https?:\/\//i.test(url.trim())) insertLink(editor, url.trim());
              }}
            >
              🔗
            </button>
          </div>
        )}
        <Editable
          className="doc-editable"
          readOnly={!canEdit}
          renderElement={Block}
          renderLeaf={Leaf}
          onKeyDown={onKeyDown}
          onBlur={flush}
          placeholder={t("start_typing_editor")}
          data-testid="description-editor"
        />
      </Slate>
    </section>
  );
}
