// The composer: text with "@" mentions, files (chooser, media chooser, paste, drop), link
// previews of the unsent text, the reply banner, the typing signal and the draft.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { notify } from "../../../core/shell/toast";
import { readText, removeKey, writeText } from "../../../core/storage";
import type { Message } from "../api/types";
import { splitBySize } from "../logic/media";
import {
  activeMentionQuery,
  insertMention,
  matchCandidates,
  type MentionCandidate,
  type PickedMention,
} from "../logic/mentions";
import { linksOf, quoteText } from "../logic/text";
import { createTypingSignal } from "../logic/typingSignal";
import { LinkPreviewCard } from "./LinkPreviewCard";

export interface Outgoing {
  text: string;
  files: File[];
  picked: PickedMention[];
  replyTo: Message | null;
}

interface Props {
  chatId: number;
  chatName: string;
  candidates: readonly MentionCandidate[];
  replyTo: Message | null;
  onCancelReply: () => void;
  onSend: (outgoing: Outgoing) => void;
  sending: boolean;
  progress: number | null;
  onTyping: (isTyping: boolean) => void;
  onEditLast: () => void;
  /** Files dropped on the message area come in here. */
  droppedFiles: File[] | null;
}

const draftKey = (chatId: number) => `chat:draft:${chatId}`;

export function refuseLarge(files: File[], suffix = "excede o limite de 50MB"): File[] {
  const { accepted, refused } = splitBySize(files);
  for (const file of refused) notify.error(`${file.name} ${suffix}`);
  return accepted;
}

export function Composer(props: Props) {
  const { chatId, onTyping } = props;
  const [text, setText] = useState(() => readText("session", draftKey(chatId)) ?? "");
  const [files, setFiles] = useState<File[]>([]);
  const [picked, setPicked] = useState<PickedMention[]>([]);
  const [dismissed, setDismissed] = useState<string[]>([]);
  const [caret, setCaret] = useState(0);
  const [highlighted, setHighlighted] = useState(0);
  const box = useRef<HTMLTextAreaElement>(null);
  const typingPost = useRef(onTyping);
  typingPost.current = onTyping;
  const signal = useMemo(() => createTypingSignal((isTyping) => typingPost.current(isTyping)), []);
  useEffect(() => () => signal.stop(), [signal, chatId]);

  useEffect(() => {
    if (text) writeText("session", draftKey(chatId), text);
    else removeKey("session", draftKey(chatId));
  }, [text, chatId]);

  useEffect(() => {
    if (props.droppedFiles?.length)
      setFiles((was) => [...was, ...refuseLarge(props.droppedFiles!)]);
  }, [props.droppedFiles]);

  const query = activeMentionQuery(text, caret);
  const options = query === null ? [] : matchCandidates(props.candidates, query).slice(0, 8);
  const links = linksOf(text).filter((url) => !dismissed.includes(url));

  const change = (value: string, at: number) => {
    setText(value);
    setCaret(at);
    setHighlighted(0);
    if (value === "") signal.stop();
    else signal.keystroke();
  };

  const choose = (candidate: MentionCandidate) => {
    const next = insertMention(text, caret, candidate.name);
    setText(next.text);
    setCaret(next.caret);
    setPicked((was) => [...was, { id: candidate.id, value: candidate.name }]);
    requestAnimationFrame(() => {
      box.current?.focus();
      box.current?.setSelectionRange(next.caret, next.caret);
    });
  };

  const send = () => {
    if (props.sending || (!text.trim() && files.length === 0)) return;
    signal.stop();
    props.onSend({ text: text.trim(), files, picked, replyTo: props.replyTo });
    setText("");
    setFiles([]);
    setPicked([]);
    setDismissed([]);
  };

  const onKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (options.length > 0) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        setHighlighted((was) => (was + step + options.length) % options.length);
        return;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        event.preventDefault();
        choose(options[highlighted] ?? options[0]);
        return;
      }
    }
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      send();
    } else if (event.key === "ArrowUp" && text === "" && files.length === 0) {
      event.preventDefault();
      props.onEditLast();
    }
  };

  const reply = props.replyTo;
  const replyCount = reply?.content?.medias?.length ?? 0;
  return (
    <div className="chat-composer">
      {reply && (
        <div className="chat-reply-banner">
          <span>
            Respondendo a <strong>{reply.author?.name || "Usuário"}</strong>
            <span className="muted">
              {" "}
              {reply.content?.text
                ? quoteText(reply.content.text)
                : replyCount > 0
                  ? `${replyCount} ${replyCount === 1 ? "anexo" : "anexos"}`
                  : "(sem conteúdo)"}
            </span>
          </span>
          <button
            type="button"
            className="icon-button"
            aria-label="×"
            onClick={props.onCancelReply}
          >
            ×
          </button>
        </div>
      )}
      {links.map((url) => (
        <LinkPreviewCard
          key={url}
          url={url}
          onDismiss={() => setDismissed((was) => [...was, url])}
        />
      ))}
      {files.length > 0 && (
        <ul className="chat-attachments">
          {files.map((file, index) => (
            <li key={`${file.name}-${index}`}>
              <span>{file.name}</span>
              <button
                type="button"
                className="icon-button"
                aria-label="×"
                onClick={() => setFiles((was) => was.filter((_, i) => i !== index))}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      {props.progress !== null && (
        <progress className="chat-progress" max={100} value={props.progress} aria-label="upload" />
      )}
      <div className="chat-composer-row">
        <label className="icon-button chat-attach" title="Arquivos">
          📎
          <input
            type="file"
            multiple
            hidden
            aria-label="Arquivos"
            onChange={(event) => {
              setFiles((was) => [...was, ...refuseLarge([...(event.target.files ?? [])])]);
              event.target.value = "";
            }}
          />
        </label>
        <label className="icon-button chat-attach" title="Mídia (fotos & vídeos)">
          🖼
          <input
            type="file"
            multiple
            hidden
            accept="image/*,video/*"
            aria-label="Mídia (fotos & vídeos)"
            onChange={(event) => {
              setFiles((was) => [...was, ...refuseLarge([...(event.target.files ?? [])])]);
              event.target.value = "";
            }}
          />
        </label>
        <div className="chat-input-wrap">
          {options.length > 0 && (
            <ul className="mention-menu" role="listbox">
              {options.map((option, index) => (
                <li
                  key={option.id}
                  role="option"
                  aria-selected={index === highlighted}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    choose(option);
                  }}
                >
                  {option.name}
                </li>
              ))}
            </ul>
          )}
          <textarea
            ref={box}
            className="chat-input"
            rows={1}
            value={text}
            placeholder={`Enviar mensagem para ${props.chatName}`}
            aria-label={`Enviar mensagem para ${props.chatName}`}
            onChange={(event) => change(event.target.value, event.target.selectionStart)}
            onSelect={(event) => setCaret(event.currentTarget.selectionStart)}
            onKeyDown={onKey}
            onPaste={(event) => {
              const pasted = [...event.clipboardData.files];
              if (pasted.length > 0) {
                event.preventDefault();
                setFiles((was) => [...was, ...refuseLarge(pasted)]);
              }
            }}
          />
        </div>
        <button
          type="button"
          className="button primary"
          onClick={send}
          disabled={props.sending || (!text.trim() && files.length === 0)}
        >
          Enviar
        </button>
      </div>
    </div>
  );
}
