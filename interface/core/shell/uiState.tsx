// Small pieces of page state shared between distant components (list refresh flags, amounts
// shown on cards, names being edited). Each action replaces exactly one field.
import {
  createContext,
  useContext,
  useMemo,
  useReducer,
  type Dispatch,
  type ReactNode,
} from "react";

export const UI_ACTION_FIELDS = {
  SET_REFRESH: "refresh",
  SET_LOADING: "loading",
  SET_CONFIRM_DELETE: "confirmDelete",
  SET_LIST_PIPELINES: "listPipelines",
  SET_LOADING_BUTTON: "loadingButton",
  SET_LIST_RESPONSABLE_FORM: "listResponsableForm",
  SET_DEFAULT_ENVIRONMENT: "defaultEnvironment",
  SET_LIST_ENVIRONMENT: "listEnvironment",
  SET_INPUT_EMPTY: "inputEmpty",
  SET_INPUT_EMPTY_ID: "inputEmptyId",
  SET_AMOUNT_CHECKLIST: "amountChecklist",
  SET_AMOUNT_COMMENTS: "amountComments",
  SET_AMOUNT_SUBTAKS: "amountSubtaks",
  SET_LIST_USERS_ENVIRONMENTS: "listUsersEnvironments",
  SET_ENVIRONMENT_PRIVACY: "environmentPrivacy",
  SET_MESSAGE_LOGOUT: "messageLogout",
  SET_NAME_FOLDER: "nameFolder",
  SET_SELECTED_EMOJI: "selectedEmoji",
  SET_NAME_ENVIRONMENT: "nameEnvironment",
} as const;

export type UiActionType = keyof typeof UI_ACTION_FIELDS;
export type UiField = (typeof UI_ACTION_FIELDS)[UiActionType];
export type UiState = Record<UiField, unknown>;
export interface UiAction {
  type: UiActionType;
  payload: unknown;
}

export const initialUiState: UiState = {
  refresh: false,
  loading: false,
  confirmDelete: false,
  listPipelines: [],
  loadingButton: false,
  listResponsableForm: [],
  defaultEnvironment: null,
  listEnvironment: [],
  inputEmpty: false,
  inputEmptyId: null,
  amountChecklist: 0,
  amountComments: 0,
  amountSubtaks: 0,
  listUsersEnvironments: [],
  environmentPrivacy: null,
  messageLogout: "",
  nameFolder: "",
  selectedEmoji: null,
  nameEnvironment: "",
};

export function uiReducer(state: UiState, action: UiAction): UiState {
  const field = UI_ACTION_FIELDS[action.type];
  if (field === undefined || Object.is(state[field], action.payload)) return state;
  return { ...state, [field]: action.payload };
}

const UiStateContext = createContext<{ state: UiState; dispatch: Dispatch<UiAction> } | null>(null);

export function UiStateProvider({ children }: { children: ReactNode }) {
  const [state, dispatch] = useReducer(uiReducer, initialUiState);
  const value = useMemo(() => ({ state, dispatch }), [state]);
  return <UiStateContext.Provider value={value}>{children}</UiStateContext.Provider>;
}

export function useUiState() {
  const value = useContext(UiStateContext);
  if (!value) throw new Error("useUiState must be used inside UiStateProvider");
  return value;
}
