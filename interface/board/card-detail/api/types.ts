// The card detail's records as the service sends them (only the fields read are typed).
import type { Card } from "../../../core/work/types";

/** The card of the detail answer: the work record with everything the detail shows. */
export interface DetailCard extends Card {
  uuid: string;
  private?: number | null;
  user_id?: number | null;
  content?: string | null;
  email?: string | null;
  phone?: string | null;
  description?: string | null;
  due_date?: string | null;
  date?: string | null;
  created_at?: string | null;
  updated_at?: string | null;
  responsable?: unknown[];
  label_cards_active?: unknown[];
  card_pivots?: Placement[];
  card_pivots_filtered?: Placement[];
  subtasks_count?: number;
  checklist_subtasks_count?: number;
  notes_count?: number;
  comments_count?: number;
}

export interface Placement {
  id: number;
  environment_id: number;
  environment?: { id: number; name?: string; uuid?: string } | null;
  column?: { id: number; name?: string; color?: string | null } | null;
  [field: string]: unknown;
}

export interface TrailEntry {
  id?: number | string | null;
  uuid?: string | null;
  title?: string | null;
  name?: string | null;
}

export interface Label {
  id: number;
  name: string;
  color: string;
  environment_id?: number;
}

export interface ColumnChoice {
  id: number;
  name: string;
  color?: string | null;
}

export interface MentionableUser {
  id: number;
  name: string;
  alias?: string | null;
  email?: string | null;
  photo?: string | null;
}
