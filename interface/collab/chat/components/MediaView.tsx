// Media of a message: pictures, videos and audio inline, other files as cards.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Media } from "../api/types";
import {
  badgeColours,
  badgeText,
  extensionOf,
  formatSize,
  mediaKind,
  mediaUrl,
} from "../logic/media";
import { Modal } from "./Modal";

export function FileBadge({ name }: { name: string }) {
  const extension = extensionOf(name);
  const colours = badgeColours(extension);
  return (
    <span className="file-badge" style={{ background: colours.background, color: colours.text }}>
      {badgeText(extension)}
    </span>
  );
}

function FileCard({ media, url }: { media: Media; url: string }) {
  const { t } = useTranslation();
  const name = media.name || url.split("/").pop() || "Arquivo";
  return (
    <div className="file-card">
      <FileBadge name={name} />
      <span className="file-card-text">
        <span className="file-name">{name}</span>
        <span className="muted">{formatSize(media.size)}</span>
      </span>
      <a className="button" href={url} download={name} target="_blank" rel="noreferrer">
        {t("chat_page.messages.actions.download")}
      </a>
    </div>
  );
}

export function MediaView({ medias, pending }: { medias: readonly Media[]; pending?: boolean }) {
  const [preview, setPreview] = useState<Media | null>(null);
  return (
    <div className={`chat-medias${pending ? " pending" : ""}`}>
      {medias.map((media, index) => {
        const url = mediaUrl(media);
        const kind = mediaKind(media.type);
        if (kind === "image")
          return (
            <button
              key={index}
              type="button"
              className="chat-image"
              onClick={() => setPreview(media)}
            >
              <img src={url} alt={media.name ?? ""} loading="lazy" />
            </button>
          );
        if (kind === "video")
          return <video key={index} className="chat-video" src={url} controls />;
        if (kind === "audio") return <audio key={index} src={url} controls />;
        return <FileCard key={index} media={media} url={url} />;
      })}
      {pending && <span className="spinner" aria-label="…" />}
      {preview && (
        <Modal title={preview.name ?? ""} onClose={() => setPreview(null)} wide>
          <img className="chat-image-full" src={mediaUrl(preview)} alt={preview.name ?? ""} />
          <a className="button primary" href={mediaUrl(preview)} download={preview.name ?? true}>
            Baixar
          </a>
        </Modal>
      )}
    </div>
  );
}
