// The card's history, worded line by line (logic/historyWording), oldest or newest first. Five
// lines show at first; "see more" adds ten (keeping the reading position in the oldest-first
// order), "see less" goes back to seven. Long histories are drawn in a window of the lines in
// view, so a card with thousands of lines scrolls as lightly as one with ten.
import { useLayoutEffect, useRef, useState, type UIEvent } from "react";
import { useTranslation } from "react-i18next";
import { formatAs } from "../../../core/i18n/dates";
import { historyWording, orderedHistory, type HistoryEntry } from "../logic/historyWording";

const FIRST_SHOWN = 5;
const MORE_STEP = 10;
const LESS_BACK_TO = 7;
const ROW_HEIGHT = 52;
const WINDOWED_FROM = 60;
const OVERSCAN = 8;

function Avatar({ user }: { user: HistoryEntry["user"] }) {
  const letter = user?.letter ?? user?.name?.slice(0, 1).toUpperCase() ?? "?";
  if (user?.photo) return <img className="history-avatar" src={user.photo} alt="" />;
  return (
    <span className="history-avatar" style={{ background: user?.color ?? "#9ca3af" }} aria-hidden>
      {letter}
    </span>
  );
}

function HistoryLine({ entry }: { entry: HistoryEntry }) {
  const { t } = useTranslation();
  const wording = historyWording(entry, (key) => t(key));
  const message = wording.text ?? t(wording.key, wording.params);
  const at = formatAs("dateTime", entry.created_at);
  return (
    <li className="history-line" data-testid="history-line">
      <Avatar user={entry.user} />
      <div className="history-text">
        <span className="history-who">{entry.user?.name ?? ""}</span>{" "}
        <span className="history-message">{message}</span>
        {at && (
          <time className="history-time" dateTime={entry.created_at ?? undefined}>
            {at}
          </time>
        )}
      </div>
    </li>
  );
}

export function HistoryList({
  entries,
  newestFirst,
  loading,
}: {
  entries: readonly HistoryEntry[];
  newestFirst: boolean;
  loading?: boolean;
}) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(FIRST_SHOWN);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewport, setViewport] = useState(400);
  const box = useRef<HTMLDivElement>(null);
  const keepBottom = useRef<number | null>(null);
  const ordered = orderedHistory(entries, newestFirst);
  const count = Math.min(shown, ordered.length);
  // Oldest first, the newest lines are the ones shown; newest first, the first ones.
  const visible = newestFirst ? ordered.slice(0, count) : ordered.slice(ordered.length - count);
  const hidden = ordered.length - count;

  useLayoutEffect(() => {
    if (keepBottom.current === null || !box.current) return;
    box.current.scrollTop = box.current.scrollHeight - keepBottom.current;
    keepBottom.current = null;
  }, [count]);

  useLayoutEffect(() => {
    if (box.current) setViewport(box.current.clientHeight || 400);
  }, [count]);

  if (loading && entries.length === 0) return <p className="detail-empty">…</p>;
  if (ordered.length === 0)
    return <p className="detail-empty">{t("notifications.no_history_description_found")}</p>;

  const more = () => {
    if (!newestFirst && box.current)
      keepBottom.current = box.current.scrollHeight - box.current.scrollTop;
    setShown((n) => n + MORE_STEP);
  };
  const windowed = visible.length >= WINDOWED_FROM;
  const first = windowed ? Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN) : 0;
  const last = windowed
    ? Math.min(visible.length, Math.ceil((scrollTop + viewport) / ROW_HEIGHT) + OVERSCAN)
    : visible.length;

  const moreButton = hidden > 0 && (
    <button type="button" className="link-button" onClick={more} data-testid="history-more">
      {t("notifications.see_more_history")}{" "}
      {t("notifications.previous_history_count", { count: hidden })}
    </button>
  );
  const lessButton = count > LESS_BACK_TO && (
    <button type="button" className="link-button" onClick={() => setShown(LESS_BACK_TO)}>
      {t("notifications.see_less")}
    </button>
  );

  return (
    <div className="history">
      {!newestFirst && moreButton}
      <div
        className={`history-scroll${windowed ? " windowed" : ""}`}
        ref={box}
        onScroll={
          windowed
            ? (e: UIEvent<HTMLDivElement>) => setScrollTop(e.currentTarget.scrollTop)
            : undefined
        }
        data-testid="history-list"
      >
        <ul
          className="history-lines"
          style={
            windowed ? { height: visible.length * ROW_HEIGHT, position: "relative" } : undefined
          }
        >
          {windowed ? (
            <li aria-hidden style={{ height: first * ROW_HEIGHT }} className="history-spacer" />
          ) : null}
          {visible.slice(first, last).map((entry, index) => (
            <HistoryLine
              key={String(entry.id ?? entry.history_id ?? `${first + index}`)}
              entry={entry}
            />
          ))}
        </ul>
      </div>
      {newestFirst && moreButton}
      {lessButton}
    </div>
  );
}
