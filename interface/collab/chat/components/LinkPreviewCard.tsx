// The preview card of one link: picture (wide when at least 1.3 times wider than tall), site
// icon and name, title and description. A failed preview without data is not shown.
import { useState } from "react";
import { useLinkPreview } from "../hooks/useLinkPreview";

function host(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./, "");
  } catch {
    return url;
  }
}

export function LinkPreviewCard({ url, onDismiss }: { url: string; onDismiss?: () => void }) {
  const { data, isLoading, isError } = useLinkPreview(url);
  const [wide, setWide] = useState(false);
  if (isError && !data) return null;
  return (
    <div className={`link-preview${wide ? " wide" : ""}`}>
      {data?.image && (
        <img
          className="link-preview-image"
          src={data.image}
          alt=""
          onLoad={(event) => {
            const image = event.currentTarget;
            setWide(image.naturalHeight > 0 && image.naturalWidth / image.naturalHeight >= 1.3);
          }}
        />
      )}
      <div className="link-preview-text">
        <span className="link-preview-site">
          {data?.favicon && <img src={data.favicon} alt="" width={14} height={14} />}
          {data?.siteName || host(url)}
        </span>
        <a href={url} target="_blank" rel="noreferrer noopener" className="link-preview-title">
          {isLoading ? "Carregando preview…" : data?.title || url}
        </a>
        {data?.description && <span className="link-preview-description">{data.description}</span>}
      </div>
      {onDismiss && (
        <button type="button" className="icon-button" aria-label="×" onClick={onDismiss}>
          ×
        </button>
      )}
    </div>
  );
}
