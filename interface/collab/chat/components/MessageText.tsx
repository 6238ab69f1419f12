// A message's text: lines with highlighted mentions and links that open outside.
import { useState } from "react";
import { segmentLine } from "../logic/text";

function LinkWithCopy({ url }: { url: string }) {
  const [copied, setCopied] = useState(false);
  return (
    <span className="chat-link">
      <a href={url} target="_blank" rel="noreferrer noopener">
        {url}
      </a>
      <button
        type="button"
        className="link-copy"
        onClick={() => {
          void navigator.clipboard?.writeText(url).then(() => {
            setCopied(true);
            setTimeout(() => setCopied(false), 4000);
          });
        }}
      >
        {copied ? "Copiado" : "📋"}
      </button>
    </span>
  );
}

export function MessageText({
  text,
  knownNames,
  userName,
  onMention,
}: {
  text: string;
  knownNames: readonly string[];
  userName: string;
  onMention?: (name: string) => void;
}) {
  return (
    <>
      {text.split("\n").map((line, lineIndex) => (
        <p key={lineIndex} className="chat-text-line">
          {segmentLine(line, knownNames).map((segment, index) => {
            if (segment.kind === "text") return <span key={index}>{segment.text}</span>;
            if (segment.kind === "link") return <LinkWithCopy key={index} url={segment.url} />;
            if (segment.kind === "broadcast")
              return (
                <span key={index} className="mention broadcast">
                  {segment.text}
                </span>
              );
            if (segment.name === userName)
              return (
                <span key={index} className="mention self">
                  {segment.text}
                </span>
              );
            const known = knownNames.includes(segment.name);
            return known ? (
              <button
                key={index}
                type="button"
                className="mention"
                onClick={() => onMention?.(segment.name)}
              >
                {segment.text}
              </button>
            ) : (
              <span key={index}>{segment.text}</span>
            );
          })}
        </p>
      ))}
    </>
  );
}
