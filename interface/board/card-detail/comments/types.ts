// A card's comments as the service sends them (only the fields read are typed).

export interface CommentAttachment {
  id: number;
  url: string;
  original_name: string;
  mime_type?: string | null;
  kind?: "image" | "video" | "file" | string | null;
  size?: number;
}

export interface CommentAuthor {
  id?: number;
  name?: string;
  profile_photo_path?: string | null;
  color_icon_enterprise?: { color?: string | null; letter?: string | null } | null;
}

export interface CardComment {
  id: number;
  comment: string;
  name_user?: string | null;
  user_id?: number | null;
  user?: CommentAuthor | null;
  profile_photo_path?: string | null;
  card_id: number;
  created_at?: string | null;
  attachments?: CommentAttachment[];
  /** Set on a comment shown before the service answered. */
  pending?: boolean;
  /** Local previews of a pending comment's pictures, by file name. */
  localPreviews?: Record<string, string>;
}

/** What a comments tab needs of the open card. */
export interface CommentsCard {
  id: number;
  enterprise_id?: number | null;
  card_pivots?: readonly { environment_id?: number | null }[] | null;
  card_pivots_filtered?: readonly { environment_id?: number | null }[] | null;
  [field: string]: unknown;
}

/** A member the composer may mention. */
export interface MentionCandidate {
  id: number;
  name: string;
  alias?: string | null;
}
