#pragma once
// The columns a card is read with (the card `c` and its parent `p`) and the reader of one row:
// shared by the card repository's files.
#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

// Already contains FROM and the join, so only conditions, order and limits may follow. The LEFT
// JOIN keeps cards without a parent; their parent uuid is read as null.
inline constexpr const char* kCardColumns =
    "c.id, c.uuid, c.enterprise_id, c.user_id, c.parent_card_id, p.uuid, c.pipeline_id, "
    "c.checklist, c.private, c.title, c.description, c.content, c.annotation, c.email, c.phone, "
    "c.priority, c.date, c.due_date, c.start_date, c.end_date, c.date_conclusion, c.progress, "
    "c.sort, c.created_at, c.updated_at, c.status_changed_at, c.deleted_at "
    "FROM cards c LEFT JOIN cards p ON p.id = c.parent_card_id";

// Expects a query already stepped onto a row. The numbers are positions in kCardColumns, such as 5
// for p.uuid and 22 for c.sort, so a column inserted in the middle shifts all those after it.
inline Card read_card_row(Query& q) {
  Card c;
  c.id = q.int64(0);
  c.uuid = q.text(1);
  c.enterprise_id = q.int64(2);
  c.user_id = q.optional_int64(3);
  c.parent_card_id = q.optional_int64(4);
  c.parent_uuid = q.optional_text(5);
  c.pipeline_id = q.optional_int64(6);
  c.checklist = q.int64(7) != 0;
  c.is_private = q.int64(8) != 0;
  c.title = q.text(9);
  c.description = q.optional_text(10);
  c.content = q.text(11);
  c.annotation = q.optional_text(12);
  c.email = q.optional_text(13);
  c.phone = q.optional_text(14);
  c.priority = q.optional_text(15);
  c.date = q.optional_text(16);
  c.due_date = q.optional_text(17);
  c.start_date = q.optional_text(18);
  c.end_date = q.optional_text(19);
  c.date_conclusion = q.optional_text(20);
  c.progress = q.optional_text(21);
  c.sort = q.real(22);
  c.created_at = q.int64(23);
  c.updated_at = q.int64(24);
  c.status_changed_at = q.int64(25);
  c.deleted_at = q.optional_int64(26);
  return c;
}

// The columns of `cards c` a card face shows, for read_card_face: not the body, the contact
// fields nor the plan dates (the detail's), nor the parent's uuid (a board lists top-level cards).
inline constexpr const char* kCardFaceColumns =
    "c.id, c.uuid, c.enterprise_id, c.user_id, c.parent_card_id, c.pipeline_id, c.checklist, "
    "c.private, c.title, c.description, c.priority, c.date, c.due_date, c.date_conclusion, "
    "c.progress, c.sort, c.created_at, c.updated_at, c.status_changed_at, c.deleted_at";

// The card from kCardFaceColumns selected from column `first` on.
inline Card read_card_face(Query& q, int first) {
  Card c;
  c.id = q.int64(first);
  c.uuid = q.text(first + 1);
  c.enterprise_id = q.int64(first + 2);
  c.user_id = q.optional_int64(first + 3);
  c.parent_card_id = q.optional_int64(first + 4);
  c.pipeline_id = q.optional_int64(first + 5);
  c.checklist = q.int64(first + 6) != 0;
  c.is_private = q.int64(first + 7) != 0;
  c.title = q.text(first + 8);
  c.description = q.optional_text(first + 9);
  c.priority = q.optional_text(first + 10);
  c.date = q.optional_text(first + 11);
  c.due_date = q.optional_text(first + 12);
  c.date_conclusion = q.optional_text(first + 13);
  c.progress = q.optional_text(first + 14);
  c.sort = q.real(first + 15);
  c.created_at = q.int64(first + 16);
  c.updated_at = q.int64(first + 17);
  c.status_changed_at = q.int64(first + 18);
  c.deleted_at = q.optional_int64(first + 19);
  return c;
}

}  // namespace vorn::store
