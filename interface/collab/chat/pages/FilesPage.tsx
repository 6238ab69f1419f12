// chat/{chat_id}/files: pictures and videos as a grid, documents and audio as rows, searched
// by name, 24 a page, the next page loading near the end of the list.
import { useInfiniteQuery } from "@tanstack/react-query";
import { useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useParams } from "react-router";
import { chatKeys } from "../api/keys";
import { fetchFiles } from "../api/requests";
import { FileBadge } from "../components/MediaView";
import { useSettledText } from "../hooks/useSettledText";
import { fileEntries } from "../logic/files";
import { extensionOf, formatSize } from "../logic/media";
import { fileDate } from "../logic/times";

const PER_PAGE = 24;
const GRID_PREVIEW = 6;

export default function FilesPage() {
  const { t } = useTranslation();
  const { chat_id: chatId = "" } = useParams();
  const [text, setText] = useState("");
  const search = useSettledText(text.trim(), 300);
  const [seeAll, setSeeAll] = useState(false);
  const scroller = useRef<HTMLDivElement>(null);
  const query = useInfiniteQuery({
    queryKey: chatKeys.files(chatId, search, "", PER_PAGE),
    queryFn: ({ pageParam }) => fetchFiles(chatId, { search, page: pageParam, perPage: PER_PAGE }),
    initialPageParam: 1,
    getNextPageParam: (last) =>
      last.current_page < last.last_page ? last.current_page + 1 : undefined,
    enabled: /^\d+$/.test(chatId),
  });
  const entries = useMemo(
    () => (query.isError ? [] : fileEntries(query.data?.pages.flatMap((page) => page.data) ?? [])),
    [query.data, query.isError],
  );
  const visual = entries.filter((entry) => entry.kind === "image" || entry.kind === "video");
  const documents = entries.filter((entry) => entry.kind === "file" || entry.kind === "audio");

  return (
    <div
      className="chat-files"
      ref={scroller}
      onScroll={(event) => {
        const element = event.currentTarget;
        if (
          element.scrollHeight - element.scrollTop - element.clientHeight <= 200 &&
          query.hasNextPage &&
          !query.isFetchingNextPage
        ) {
          void query.fetchNextPage();
        }
      }}
    >
      <input
        className="chat-field"
        placeholder="Pesquisar arquivos"
        aria-label="Pesquisar arquivos"
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      {!query.isLoading && entries.length === 0 && (
        <p className="muted chat-files-empty">
          {search
            ? `Nenhum arquivo encontrado para "${search}"`
            : "Nenhum arquivo neste chat ainda."}
        </p>
      )}
      {visual.length > 0 && (
        <section>
          <h2 className="chat-files-heading">
            Fotos e vídeos
            {visual.length > GRID_PREVIEW && (
              <button
                type="button"
                className="link-button"
                onClick={() => setSeeAll((was) => !was)}
              >
                {seeAll ? t("close_text", "Fechar") : "Ver tudo"}
              </button>
            )}
          </h2>
          <div className="chat-files-grid">
            {(seeAll ? visual : visual.slice(0, GRID_PREVIEW)).map((entry) => (
              <a
                key={entry.key}
                href={entry.url}
                target="_blank"
                rel="noreferrer"
                className="chat-files-tile"
              >
                {entry.kind === "image" ? (
                  <img src={entry.url} alt={entry.name} loading="lazy" />
                ) : (
                  <video src={entry.url} muted />
                )}
                {entry.kind === "video" && <span className="play-mark">▶</span>}
              </a>
            ))}
          </div>
        </section>
      )}
      {!seeAll && documents.length > 0 && (
        <section>
          <h2 className="chat-files-heading">Documentos</h2>
          <ul className="chat-files-list">
            {documents.map((entry) => (
              <li key={entry.key}>
                <FileBadge name={entry.name} />
                <span className="grow">
                  <span className="file-name">{entry.name}</span>
                  <span className="muted">
                    {[
                      extensionOf(entry.name).toUpperCase(),
                      formatSize(entry.size),
                      entry.senderName && `enviado por ${entry.senderName}`,
                      entry.createdAt && `em ${fileDate(entry.createdAt)}`,
                    ]
                      .filter(Boolean)
                      .join(" · ")}
                  </span>
                </span>
                <a className="button" href={entry.url} download={entry.name}>
                  {t("chat_page.messages.actions.download")}
                </a>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
