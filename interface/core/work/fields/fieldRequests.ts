// Requests for field values, files, relation search and the environment's field settings. The
// card detail and the board both use them; definitions are the environments feature's.
import { api } from "../../api/client";
import { bodyOf } from "../../api/request";
import { createUploader } from "../../api/upload";
import { field, isRecord, readId } from "../values";

export interface ValueWrite {
  cardId: number;
  inputId: number;
  contentId: number | null;
  content: string;
  optionId: number | null;
  relationCardId: number | null;
  relationEnvironmentId: number | null;
}

export function saveFieldValue(write: ValueWrite) {
  return bodyOf(
    api.put<{ content_id?: number; content_input?: unknown }>("/inputs/add-content", {
      content: write.content,
      option_select_id: write.optionId,
      input_card_id: write.inputId,
      card_id: write.cardId,
      content_id: write.contentId ?? 0,
      relation_card_id: write.relationCardId,
      relation_environment_id: write.relationEnvironmentId,
    }),
  );
}

export function clearFieldValue(contentId: number) {
  return bodyOf(api.delete<unknown>(`/inputs/delete-content/${contentId}`));
}

/** A card's values as its face draws them (`inputs` of GET /card/{id}), named for this reader. */
export async function fetchCardFaceValues(cardId: number, signal?: AbortSignal) {
  const body = await bodyOf(api.get<unknown>(`/card/${cardId}`, { signal }));
  const inputs = field(field(body, "card"), "inputs");
  return Array.isArray(inputs) ? (inputs as unknown[]) : [];
}

export async function fetchCardFieldValues(cardId: number, signal?: AbortSignal) {
  const body = await bodyOf(api.get<unknown>(`/inputs/find-by-card-id/${cardId}`, { signal }));
  const content = field(body, "content");
  const files = field(body, "files");
  return {
    content: Array.isArray(content) ? content : [],
    files: Array.isArray(files) ? files : [],
  };
}

export interface UploadedFieldFile {
  path: string;
  name: string;
  extension: string;
}

const fieldUploader = createUploader();

export async function uploadFieldFile(file: File, onProgress: (percent: number) => void) {
  const reply = await fieldUploader.upload<{ file?: UploadedFieldFile }>({
    path: "/inputs/upload-file",
    file,
    fileName: file.name,
    onProgress,
  });
  if (!reply.file || typeof reply.file.path !== "string") throw new Error("upload without path");
  return reply.file;
}

export function registerFieldFile(request: {
  file: UploadedFieldFile;
  inputId: number;
  contentId: number | null;
  cardUuid: string;
  size: number;
}) {
  return bodyOf(
    api.post<unknown>("/input/upload-data-file", {
      path: request.file.path,
      name: request.file.name,
      extension: request.file.extension,
      input_card_id: request.inputId,
      content_inputs_id: request.contentId ?? 0,
      uuid_card: request.cardUuid,
      file_size_bytes: request.size,
    }),
  );
}

/**
 * The id of the stored file in a registration answer: the first positive number among the
 * places services have put it.
 */
export function storedFileId(reply: unknown): number | null {
  const candidates: unknown[] = [
    field(reply, "upload_files_id"),
    field(reply, "uploaded_file_id"),
    field(reply, "upload_file_id"),
  ];
  const file = field(reply, "file");
  candidates.push(
    field(file, "upload_files_id"),
    field(file, "uploaded_file_id"),
    field(file, "upload_file_id"),
    field(file, "id"),
    field(field(reply, "upload_file"), "id"),
    field(field(reply, "uploadFile"), "id"),
  );
  const data = field(reply, "data");
  candidates.push(
    field(data, "upload_files_id"),
    field(data, "uploaded_file_id"),
    field(field(data, "file"), "id"),
    field(field(reply, "content_input"), "upload_files_id"),
    field(field(reply, "content"), "upload_files_id"),
  );
  for (const candidate of candidates) {
    const id = readId(candidate);
    if (id !== null && id > 0) return id;
  }
  return null;
}

export function deleteFieldFile(fileId: number) {
  return bodyOf(api.delete<unknown>(`/inputs/delete-data-file/${fileId}`));
}

export interface RelationCard {
  id: number;
  title: string;
  environmentId: number | null;
  environmentName: string;
  pipelineName: string;
}

export interface RelationPage {
  cards: RelationCard[];
  page: number;
  lastPage: number;
}

export async function searchRelationCards(
  environmentId: number | null,
  search: string,
  page: number,
  signal?: AbortSignal,
): Promise<RelationPage> {
  const body = await bodyOf(
    api.get<unknown>("/relation-input/cards", {
      params: {
        ...(environmentId !== null ? { environment_id: environmentId } : {}),
        searchTerm: search,
        page,
      },
      signal,
    }),
  );
  const data = field(body, "data");
  const cards = (Array.isArray(data) ? data : []).flatMap((entry) => {
    const id = readId(field(entry, "id"));
    if (id === null) return [];
    const environment = field(entry, "environment");
    return [
      {
        id,
        title: String(field(entry, "title") ?? ""),
        environmentId: readId(field(environment, "id")) ?? readId(field(entry, "environment_id")),
        environmentName: String(field(environment, "name") ?? ""),
        pipelineName: String(field(field(entry, "pipeline"), "name") ?? ""),
      },
    ];
  });
  return {
    cards,
    page: readId(field(body, "current_page")) ?? page,
    lastPage: readId(field(body, "last_page")) ?? page,
  };
}

export async function fetchHiddenEmpty(environmentId: number, signal?: AbortSignal) {
  const body = await bodyOf(
    api.get<unknown>("/hiddeninputnull", { params: { environment_id: environmentId }, signal }),
  );
  const flag = field(body, "id");
  return {
    hidden: field(body, "ishidden") === true || field(body, "ishidden") === 1,
    flagId: isRecord(flag) ? readId(flag.id) : readId(flag),
  };
}

export function hideEmptyFields(environmentId: number) {
  return bodyOf(api.post<unknown>("/hiddeninputnull", { environment_id: environmentId }));
}

export function showEmptyFields(flagId: number) {
  return bodyOf(api.delete<unknown>(`/hiddeninputnull/${flagId}`));
}

export async function fetchTaskColumns(environmentId: number, signal?: AbortSignal) {
  const body = await bodyOf(
    api.get<unknown>("/show-input-task", { params: { environment_id: environmentId }, signal }),
  );
  const list = field(body, "showInputSubtask");
  return (Array.isArray(list) ? list : []).flatMap((entry) => {
    const id = readId(field(entry, "input_card_id"));
    return id === null ? [] : [id];
  });
}

export function setTaskColumn(environmentId: number, inputId: number, shown: boolean) {
  return shown
    ? bodyOf(
        api.post<unknown>("/show-input-task", {
          environment_id: environmentId,
          input_card_id: inputId,
        }),
      )
    : bodyOf(
        api.delete<unknown>("/show-input-task/delete", {
          params: { input_card_id: inputId, environment_id: environmentId },
        }),
      );
}

export async function fetchFieldDefinitions(environmentId: number, signal?: AbortSignal) {
  const body = await bodyOf(api.get<unknown>(`/inputs/${environmentId}`, { signal }));
  const inputs = field(body, "inputs");
  return Array.isArray(inputs) ? inputs : [];
}
