// Changing where a field shows, and telling every holder of an environment record about it: each
// change is announced with the window event `visibility-changed`, on which the open environment,
// the environment records read for a card's fields, panels, faces and lists recompute.
import type { QueryClient } from "@tanstack/react-query";
import { saveFieldVisibility } from "../../environment/api";
import { onWindowEvent, raiseWindowEvent, WINDOW_EVENTS } from "../../live/windowEvents";
import { setFieldVisibility } from "./definitionRequests";
import { refetchAfterFieldChange } from "./fieldCaches";
import {
  customFieldKey,
  nextDetailVisibility,
  visibilityOfFlags,
  type FieldDefinition,
  type NativeVisibility,
} from "./fieldModel";

export interface VisibilityChange {
  environmentId: number;
  /** A native field's service key ("due_date", "email"…) or a custom field's "input_<id>". */
  key: string;
  visibility: NativeVisibility;
  /** A custom field's own flags, when the change set them exactly. */
  flags?: { hide: 0 | 1; viewOption: FieldDefinition["viewOption"] };
}

export function announceVisibilityChange(change: VisibilityChange): void {
  raiseWindowEvent(WINDOW_EVENTS.visibilityChanged, change);
}

export function onVisibilityChanged(listener: (change: VisibilityChange) => void): () => void {
  return onWindowEvent<VisibilityChange | null>(WINDOW_EVENTS.visibilityChanged, (detail) => {
    if (detail && typeof detail.key === "string" && typeof detail.environmentId === "number")
      listener(detail);
  });
}

/**
 * Sets where a field of the environment shows with the field visibility request. The records
 * change at once; a refusal puts the previous word back and is thrown to the caller.
 */
export async function setEnvironmentFieldVisibility(
  queryClient: QueryClient,
  environment: { id: number; uuid: string },
  key: string,
  next: NativeVisibility,
  previous: NativeVisibility,
): Promise<void> {
  const change = { environmentId: environment.id, key };
  announceVisibilityChange({ ...change, visibility: next });
  try {
    await saveFieldVisibility(environment.uuid, key, next);
  } catch (failure) {
    announceVisibilityChange({ ...change, visibility: previous });
    throw failure;
  } finally {
    // A custom field's card faces and definitions follow its flags.
    if (key.startsWith("input_")) refetchAfterFieldChange(queryClient, environment.id);
  }
}

/** The detail's switch: the detail part turned over, the card-face part kept. */
export function switchDetailVisibility(
  queryClient: QueryClient,
  environment: { id: number; uuid: string },
  key: string,
  current: NativeVisibility,
): Promise<void> {
  return setEnvironmentFieldVisibility(
    queryClient,
    environment,
    key,
    nextDetailVisibility(current),
    current,
  );
}

/**
 * A custom field's `hide` and `view_option` through its own request (the settings' visibility
 * menu, the detail's "Ocultar campo" / "Mostrar campo"); announced once the service took it.
 */
export async function setCustomFieldFlags(
  queryClient: QueryClient,
  definition: Pick<FieldDefinition, "id" | "environmentId">,
  environmentId: number,
  hide: 0 | 1,
  viewOption: FieldDefinition["viewOption"],
): Promise<void> {
  const owner = definition.environmentId ?? environmentId;
  try {
    await setFieldVisibility(definition.id, hide, viewOption);
    announceVisibilityChange({
      environmentId: owner,
      key: customFieldKey(definition.id),
      visibility: visibilityOfFlags(hide, viewOption),
      flags: { hide, viewOption },
    });
  } finally {
    refetchAfterFieldChange(queryClient, owner);
  }
}
