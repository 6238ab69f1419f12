// Favourite environments, per organisation, in local storage ("1" means favourite). Other
// windows of the same organisation follow through the storage event.
import { useEffect, useState } from "react";
import { onWindowEvent, raiseWindowEvent, WINDOW_EVENTS } from "../../../core/live/windowEvents";
import { readText, removeKey, writeText } from "../../../core/storage";

const PREFIX = "environment_favorite_";

export function favouriteKey(enterpriseId: number | string, environmentId: number | string) {
  return `${PREFIX}${enterpriseId}_${environmentId}`;
}

export function isFavourite(enterpriseId: number, environmentId: number): boolean {
  return readText("local", favouriteKey(enterpriseId, environmentId)) === "1";
}

export function setFavourite(enterpriseId: number, environmentId: number, on: boolean): void {
  if (on) writeText("local", favouriteKey(enterpriseId, environmentId), "1");
  else removeKey("local", favouriteKey(enterpriseId, environmentId));
  raiseWindowEvent(WINDOW_EVENTS.favoriteChanged);
}

/** A lookup that re-reads when this window or another changes a favourite of the organisation. */
export function useFavourites(enterpriseId: number | null): (environmentId: number) => boolean {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    if (enterpriseId === null) return undefined;
    const bump = () => setVersion((v) => v + 1);
    const stopLocal = onWindowEvent(WINDOW_EVENTS.favoriteChanged, bump);
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key.startsWith(`${PREFIX}${enterpriseId}_`)) bump();
    };
    window.addEventListener("storage", onStorage);
    return () => {
      stopLocal();
      window.removeEventListener("storage", onStorage);
    };
  }, [enterpriseId]);
  // `version` changes the function's identity so readers re-render with fresh answers.
  const [lookup, setLookup] = useState(
    () => (id: number) => enterpriseId !== null && isFavourite(enterpriseId, id),
  );
  useEffect(() => {
    setLookup(() => (id: number) => enterpriseId !== null && isFavourite(enterpriseId, id));
  }, [enterpriseId, version]);
  return lookup;
}
