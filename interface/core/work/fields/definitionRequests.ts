// Requests that define an environment's custom fields, their options and where they show.
import { api } from "../../api/client";
import { bodyOf } from "../../api/request";

export interface NewField {
  name: string;
  type: string;
  enterpriseId: number;
  environmentId: number;
  relationEnvironmentId: number | null;
  options: { content: string; color: string }[];
}

export function createField(field: NewField) {
  return bodyOf(
    api.post<{ input?: unknown }>("/environment/input", {
      name: field.name,
      type: field.type,
      enterprise_id: field.enterpriseId,
      sort: 0,
      options: field.options,
      hide: 0,
      environment_id: field.environmentId,
      relation_environment_id: field.type === "relation" ? field.relationEnvironmentId : null,
    }),
  );
}

export function editField(
  id: number,
  change: {
    name: string;
    type: string;
    enterpriseId: number;
    relationEnvironmentId: number | null;
    sort?: number;
  },
) {
  return bodyOf(
    api.put<unknown>(`/environment/input/${id}`, {
      name: change.name,
      type: change.type,
      enterprise_id: change.enterpriseId,
      relation_environment_id: change.type === "relation" ? change.relationEnvironmentId : null,
      ...(change.sort !== undefined ? { sort: change.sort } : {}),
    }),
  );
}

export function deleteField(id: number) {
  return bodyOf(api.delete<unknown>(`/environment/input/${id}`));
}

export function setFieldVisibility(id: number, hide: 0 | 1, viewOption: string) {
  return bodyOf(api.post<unknown>(`/inputs/hidden-input/${id}`, { hide, view_option: viewOption }));
}

export function addOption(inputId: number, content: string, color: string) {
  return bodyOf(api.post<unknown>("/option-select", { content, input_card_id: inputId, color }));
}

/** `color` left out keeps the option's colour. */
export function editOption(id: number, content: string, color?: string) {
  return bodyOf(
    api.put<unknown>(
      `/option-select/${id}`,
      color === undefined ? { content } : { content, color },
    ),
  );
}

export function deleteOption(id: number) {
  return bodyOf(api.delete<unknown>(`/option-select/${id}`));
}
