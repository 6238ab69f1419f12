/*
 * Keeps the database records of uploaded files, found by id or by stored name. It works on rows
 * alone: adding or removing a record does not touch the file on disk.
 */
#include "store/upload_files.hpp"

#include "core/time.hpp"

namespace vorn::store {
namespace {

// Ends with a space because the callers append their WHERE directly.
constexpr const char* kColumns =
    "SELECT id, stored_name, original_name, content_type, size, enterprise_id, user_id, card_id, "
    "note_id, created_at FROM upload_files ";

UploadFile read_file(Query& q) {
  // Filled by position, so the select list, this list and the fields of UploadFile must share one
  // order.
  return {q.int64(0), q.text(1),           q.text(2),           q.text(3),           q.int64(4),
          q.int64(5), q.optional_int64(6), q.optional_int64(7), q.optional_int64(8), q.int64(9)};
}

}  // namespace

UploadFile UploadFileRepository::add(UploadFile file) {
  // Any created_at or id in the argument is overwritten; the returned copy carries the values of
  // the new row.
  file.created_at = clock::now_seconds();
  db_.run(
      "INSERT INTO upload_files (stored_name, original_name, content_type, size, enterprise_id, "
      "user_id, card_id, note_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      file.stored_name, file.original_name, file.content_type, file.size, file.enterprise_id,
      file.user_id, file.card_id, file.note_id, file.created_at);
  file.id = db_.last_insert_id();
  return file;
}

std::optional<UploadFile> UploadFileRepository::by_stored_name(const std::string& stored_name) {
  auto q = db_.query(std::string(kColumns) + "WHERE stored_name = ?", stored_name);
  if (!q->step()) return std::nullopt;
  return read_file(*q);
}

std::optional<UploadFile> UploadFileRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string(kColumns) + "WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_file(*q);
}

void UploadFileRepository::remove(std::int64_t id) {
  db_.run("DELETE FROM upload_files WHERE id = ?", id);
}

}  // namespace vorn::store
