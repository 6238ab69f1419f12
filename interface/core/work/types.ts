// The work records as the service's JSON carries them. Only the fields the interface reads are
// typed; unknown fields travel along unchanged in cached copies.

export type Flag = 0 | 1;

export interface UserSummary {
  id: number;
  name?: string | null;
  email?: string | null;
  profile_photo_path?: string | null;
  photo?: string | null;
  color_icon_enterprise?: { color?: string | null; letter?: string | null } | null;
  icon?: { color?: string | null } | null;
  [field: string]: unknown;
}

export type EnvironmentRole = "owner" | "complete_access" | "edit" | "comment" | "view";
export type CardPanelSize = "sidebar" | "modal" | "full";
export type EnvironmentPrivacy = "public" | "private";

export interface BreadcrumbEntry {
  id: number | string;
  name: string;
  type?: string;
}

export interface Environment {
  id: number;
  uuid: string;
  name: string;
  photo?: string | null;
  color?: string | null;
  folder_id?: number | null;
  permission?: EnvironmentPrivacy | string | null;
  only_member?: Flag | boolean | null;
  breadcrumb?: BreadcrumbEntry[];
  user_permission?: { role_environment?: string | null; card_painel_size?: string | null } | null;
  user_preferences?: { card_painel_size?: string | null } | null;
  card_painel_size?: CardPanelSize;
  total_cards?: number;
  cards_count?: number;
  [field: string]: unknown;
}

export interface Pipeline {
  id: number;
  name: string;
  sort: number;
  color?: string | null;
  photo?: string | null;
  hide: Flag;
  only_responsable_card: Flag;
  enterprise_id?: number;
  environment_id?: number;
  cards: ColumnCards;
  total_cards?: number;
  client_key?: number | string;
  is_optimistic?: boolean;
  column_key: string;
  [field: string]: unknown;
}

export interface ColumnCards {
  data: CardPivot[];
  total: number;
  current_page: number;
  last_page: number;
  /** Set when the service pages this column by cursor; the next page is asked with `after`. */
  next_cursor: string | null;
  /** Whether the column has cards after the ones held. */
  has_more: boolean;
}

export interface CardPivot {
  card_id: number;
  card_pivot_id?: number;
  pipeline_id?: number;
  sort_card?: number;
  default_environment?: number;
  environment_id?: number;
  card?: Card;
  [field: string]: unknown;
}

export interface Card {
  id: number;
  uuid?: string;
  title?: string | null;
  date_conclusion?: string | null;
  progress?: string | null;
  priority?: string | null;
  parent_card_id?: number | null;
  [field: string]: unknown;
}

/** The folder record of the sidebar tree: `folder` holds the folder, nested the same way. */
export interface FolderEntry {
  folder: Folder;
  [field: string]: unknown;
}

export interface Folder {
  id: number;
  name: string;
  emoji?: string | null;
  parent_id?: number | null;
  environments: Environment[];
  children: FolderEntry[];
  [field: string]: unknown;
}

/** The sidebar tree: folders and the environments at the root. */
export interface FolderTree {
  folders: FolderEntry[];
  environments: Environment[];
}
