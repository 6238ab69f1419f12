// The card's description in a block editor. The document is stored as the editor holds it
// (logic/document). Saves go 500 ms after the last change and at once when the editor loses
// focus or the card closes; while one waits or runs, leaving the page asks first. Files dropped,
// pasted or picked go up to the service (hooks/useDescriptionUploads) and come back as a picture
// shown in place or a named download; text pastes stay the editor's own.
import "./description.css";
import { useQueryClient } from "@tanstack/react-query";
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type KeyboardEvent,
} from "react";
import { useTranslation } from "react-i18next";
import {
  createEditor,
  Range,
  Transforms,
  type Descendant,
  type Element as SlateElement,
  type Point,
} from "slate";
import { withHistory } from "slate-history";
import {
  Editable,
  ReactEditor,
  Slate,
  useFocused,
  useSelected,
  useSlateStatic,
  withReact,
  type RenderElementProps,
  type RenderLeafProps,
} from "slate-react";
import { downloadStoredFile, storedFilePath, useStoredFile } from "../../../core/api/storedFiles";
import { formatSize } from "../../../core/shell/fileSize";
import { saveHold } from "../../../core/shell/leaveGuard";
import { notify } from "../../../core/shell/toast";
import { collectMentions } from "../../../core/work/cards";
import { patchCardCopies } from "../../../core/work/cards/copies";
import { saveContent } from "../api/requests";
import type { DetailCard } from "../api/types";
import { LinkIcon, PaperclipIcon } from "./DetailIcons";
import { useDescriptionUploads, type UploadRow } from "../hooks/useDescriptionUploads";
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
import { dragHoldsFiles, filesToUpload } from "../logic/transfer";

const SAVE_DELAY_MS = 500;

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

/** Where a picture of an older document may come from besides the service's own files. */
function isOutsidePicture(url: string): boolean {
  return /^https?:\/\//i.test(url) || /^data:image\/(png|jpe?g|gif|webp);/i.test(url);
}

function useMediaSelected(): boolean {
  const selected = useSelected();
  const focused = useFocused();
  return selected && focused;
}

// The service's files come with the session; an address of anywhere else is shown as it is.
function Picture({ attributes, children, element }: RenderElementProps) {
  const { t } = useTranslation();
  const el = element as AnyElement;
  const url = String(el.url ?? "");
  const name = typeof el.name === "string" ? el.name : "";
  const stored = useStoredFile(url);
  const outside = storedFilePath(url) === null;
  const src = outside ? (isOutsidePicture(url) ? url : null) : stored.src;
  const selected = useMediaSelected();
  return (
    <div {...attributes} className="doc-media">
      <div contentEditable={false} className={`doc-picture${selected ? " selected" : ""}`}>
        {src ? (
          <img src={src} alt={name} className="doc-image" data-testid="description-image" />
        ) : (
          <span className={stored.failed || outside ? "doc-media-missing" : "doc-media-loading"}>
            {stored.failed || outside ? t("image_unavailable") : name}
          </span>
        )}
      </div>
      {children}
    </div>
  );
}

function FileChip({ attributes, children, element }: RenderElementProps) {
  const { t } = useTranslation();
  const el = element as AnyElement;
  const url = String(el.url ?? "");
  const name = typeof el.name === "string" && el.name !== "" ? el.name : url.split("/").pop();
  const size = typeof el.size === "number" ? formatSize(el.size) : null;
  const selected = useMediaSelected();
  const download = () => {
    if (storedFilePath(url) !== null) {
      downloadStoredFile(url, name ?? "").catch(() => notify.error(t("something_went_wrong")));
    } else if (/^https?:\/\//i.test(url)) {
      window.open(url, "_blank", "noopener,noreferrer");
    }
  };
  return (
    <div {...attributes} className="doc-media">
      <div contentEditable={false} className={`doc-file${selected ? " selected" : ""}`}>
        <button
          type="button"
          onClick={download}
          title={t("download_file_named", { name })}
          data-testid="description-file"
        >
          <PaperclipIcon />
          <span className="doc-file-name">{name}</span>
          {size && <span className="doc-file-size">{size}</span>}
          <span className="doc-file-get" aria-hidden="true">
            ⤓
          </span>
        </button>
      </div>
      {children}
    </div>
  );
}

function UploadList({ rows, onCancel }: { rows: UploadRow[]; onCancel: (key: number) => void }) {
  const { t } = useTranslation();
  if (rows.length === 0) return null;
  return (
    <ul className="doc-uploads" aria-live="polite" data-testid="description-uploads">
      {rows.map((row) => (
        <li key={row.key}>
          <span className="doc-upload-name">
            {row.running ? t("description_uploading", { name: row.name }) : row.name}
          </span>
          <span className="doc-upload-track" aria-hidden="true">
            <span style={{ width: `${row.percent ?? 0}%` }} />
          </span>
          <span className="doc-upload-percent">
            {row.running ? `${row.percent ?? 0}%` : t("description_upload_waiting")}
          </span>
          <button
            type="button"
            className="doc-upload-cancel"
            onClick={() => onCancel(row.key)}
            aria-label={`${t("cancel_text")} ${row.name}`}
          >
            ×
          </button>
        </li>
      ))}
    </ul>
  );
}

function Block(props: RenderElementProps) {
  const { attributes, children, element } = props;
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
      return <Picture {...props} />;
    case "file":
      return <FileChip {...props} />;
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
  // From the first unsaved change until its save has returned, leaving the page asks first.
  const hold = useMemo(() => saveHold(), []);
  const picker = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);
  const [, redraw] = useState(0);

  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const content = pending.current;
    pending.current = null;
    if (content === null || content === stored.current) {
      hold.sent();
      return;
    }
    stored.current = content;
    const mentions = collectMentions(JSON.parse(content));
    patchCardCopies(queryClient, { id: card.id, uuid: card.uuid }, { content });
    void hold
      .track(saveContent(card.id, content, mentions))
      .catch(() => notify.error(t("something_went_wrong")));
    hold.sent();
  }, [card.id, card.uuid, hold, queryClient, t]);

  const markChanged = useCallback(
    (content: string) => {
      pending.current = content;
      hold.changed();
    },
    [hold],
  );

  // A stored file goes in at once; this also runs when the upload ends after the card closed.
  const saveNow = useCallback(() => {
    markChanged(saveDocument(editor.children));
    flush();
  }, [editor, flush, markChanged]);

  const uploads = useDescriptionUploads(editor, { cardId: card.id, onStored: saveNow });

  // Closing the card sends what is waiting.
  useEffect(() => () => flush(), [flush]);

  const onChange = (value: Descendant[]) => {
    redraw((n) => n + 1);
    if (!canEdit) return;
    const isContentChange = editor.operations.some((op) => op.type !== "set_selection");
    if (!isContentChange) return;
    markChanged(saveDocument(value));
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

  // Files go up; anything else is left to the editor's own paste and drop.
  const onPaste = (event: ClipboardEvent<HTMLDivElement>) => {
    const files = filesToUpload(event.clipboardData);
    if (files.length === 0) return;
    event.preventDefault();
    if (editor.selection && Range.isExpanded(editor.selection)) Transforms.delete(editor);
    uploads.add(files, editor.selection?.anchor ?? null);
  };

  const onDropInEditor = (event: DragEvent<HTMLDivElement>) => {
    setDragging(false);
    const files = filesToUpload(event.dataTransfer);
    if (files.length === 0) return;
    event.preventDefault();
    let at: Point | null = editor.selection?.anchor ?? null;
    try {
      at = ReactEditor.findEventRange(editor as ReactEditor, event).anchor;
    } catch {
      // Dropped where no text position answers (a margin): the caret's place.
    }
    uploads.add(files, at);
  };

  // Around the editor (its toolbar, a read-only body) a dropped file must not open in the window.
  const onDragOver = (event: DragEvent<HTMLElement>) => {
    if (!dragHoldsFiles(event.dataTransfer)) return;
    event.preventDefault();
    if (canEdit && !dragging) setDragging(true);
  };
  const onDropAround = (event: DragEvent<HTMLElement>) => {
    setDragging(false);
    if (event.defaultPrevented || !dragHoldsFiles(event.dataTransfer)) return;
    event.preventDefault();
    const files = filesToUpload(event.dataTransfer);
    if (canEdit && files.length > 0) uploads.add(files, editor.selection?.anchor ?? null);
  };

  return (
    <section
      className={`description${dragging ? " dragging" : ""}`}
      aria-label={t("information_text")}
      data-testid="description"
      onDragOver={onDragOver}
      onDragLeave={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragging(false);
      }}
      onDrop={onDropAround}
    >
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
              <LinkIcon />
            </button>
            <button
              type="button"
              title={t("attach_file")}
              aria-label={t("attach_file")}
              data-testid="description-attach"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => picker.current?.click()}
            >
              <PaperclipIcon />
            </button>
            <input
              ref={picker}
              type="file"
              multiple
              hidden
              data-testid="description-file-input"
              onChange={(e) => {
                const files = Array.from(e.target.files ?? []);
                e.target.value = "";
                if (files.length > 0) uploads.add(files, editor.selection?.anchor ?? null);
              }}
            />
          </div>
        )}
        <div className="doc-frame">
          <Editable
            className="doc-editable"
            readOnly={!canEdit}
            renderElement={Block}
            renderLeaf={Leaf}
            onKeyDown={onKeyDown}
            onBlur={flush}
            onPaste={onPaste}
            onDrop={onDropInEditor}
            placeholder={canEdit ? t("start_typing_editor") : t("without_description")}
            data-testid="description-editor"
          />
          {dragging && <div className="doc-drop">{t("release_to_attach")}</div>}
        </div>
      </Slate>
      <UploadList rows={uploads.rows} onCancel={uploads.cancel} />
    </section>
  );
}
