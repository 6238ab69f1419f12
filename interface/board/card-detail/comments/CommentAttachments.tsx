// A comment's attachments: pictures as 80 px thumbnails that open a preview, videos with their
// controls, other files as named links that download. Stored files are fetched with the session
// (they are the organisation's); a comment still being sent shows its pictures from the disk.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { downloadStoredFile, useStoredFileUrl } from "../../../core/api/storedFiles";
import { notify } from "../../../core/shell/toast";
import { attachmentKind } from "./composer";
import type { CommentAttachment } from "./types";

function Picture({ attachment, local }: { attachment: CommentAttachment; local?: string }) {
  const { t } = useTranslation();
  const stored = useStoredFileUrl(local ? null : attachment.url);
  const [open, setOpen] = useState(false);
  const src = local ?? stored;
  return (
    <>
      <button
        type="button"
        className="comment-thumb"
        onClick={() => src && setOpen(true)}
        title={attachment.original_name}
        data-testid="comment-image"
      >
        {src ? <img src={src} alt={attachment.original_name} /> : <span aria-hidden>🖼</span>}
      </button>
      {open && src && (
        <div
          className="comment-preview"
          role="dialog"
          aria-label={attachment.original_name}
          onClick={() => setOpen(false)}
        >
          <img src={src} alt={attachment.original_name} />
          <button type="button" className="button" onClick={() => setOpen(false)}>
            {t("close_text", "Fechar")}
          </button>
        </div>
      )}
    </>
  );
}

function Video({ attachment }: { attachment: CommentAttachment }) {
  const src = useStoredFileUrl(attachment.url);
  return src ? (
    <video className="comment-video" src={src} controls preload="metadata" />
  ) : (
    <span className="comment-file">{attachment.original_name}</span>
  );
}

function FileLink({ attachment }: { attachment: CommentAttachment }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      className="comment-file"
      data-testid="comment-file"
      onClick={() => {
        downloadStoredFile(attachment.url, attachment.original_name).catch(() =>
          notify.error(t("something_went_wrong", "Algo deu errado.")),
        );
      }}
    >
      📎 {attachment.original_name}
    </button>
  );
}

export function CommentAttachments({
  attachments,
  localPreviews,
  fadedIds,
  onToggle,
}: {
  attachments: readonly CommentAttachment[];
  localPreviews?: Record<string, string>;
  /** Attachments marked for removal while editing. */
  fadedIds?: ReadonlySet<number>;
  onToggle?: (id: number) => void;
}) {
  const { t } = useTranslation();
  if (attachments.length === 0) return null;
  return (
    <ul className="comment-attachments">
      {attachments.map((a) => {
        const kind = attachmentKind(a);
        const faded = fadedIds?.has(a.id) ?? false;
        return (
          <li key={a.id} className={faded ? "faded" : undefined}>
            {kind === "image" && (
              <Picture attachment={a} local={localPreviews?.[a.original_name]} />
            )}
            {kind === "video" && <Video attachment={a} />}
            {kind === "file" && <FileLink attachment={a} />}
            {onToggle && (
              <button
                type="button"
                className="comment-attachment-remove"
                onClick={() => onToggle(a.id)}
                aria-label={t("remove_text", "Remover")}
              >
                {faded ? "↺" : "×"}
              </button>
            )}
          </li>
        );
      })}
    </ul>
  );
}
