// A column's icon: its emoji, else a disc in its colour, else in the letter colour of its name.
import { colourOrLetter } from "../colours";
import type { Pipeline } from "../types";
import "./columnIcon.css";

export function ColumnIcon({ pipeline }: { pipeline: Pick<Pipeline, "photo" | "color" | "name"> }) {
  if (typeof pipeline.photo === "string" && pipeline.photo !== "") {
    return (
      <span className="column-icon emoji" aria-hidden>
        {pipeline.photo}
      </span>
    );
  }
  return (
    <span
      className="column-icon"
      aria-hidden
      style={{ background: colourOrLetter(pipeline.color, pipeline.name || "A") }}
    />
  );
}
