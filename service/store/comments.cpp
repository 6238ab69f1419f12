/*
 * Loads a card's comments with authors, files and mentions, and writes each of these parts.
 * Reading takes three queries per card, however many comments it has: the first fixes the order
 * and records each comment's position, the other two hang their rows on it. A single comment is
 * read through the same path, so both forms are filled alike. Attachment and mention writes leave
 * the comment's updated_at alone; touch moves it.
 */
#include "store/comments.hpp"

#include <map>

#include "core/time.hpp"

namespace vorn::store {
namespace {

// The left join keeps comments that have no matching user.
constexpr const char* kSelect =
    "SELECT c.id, c.card_id, c.enterprise_id, c.comment, c.created_at, c.updated_at, u.id, "
    "u.name, u.email, u.profile_photo_path, u.color FROM comments c "
    "LEFT JOIN users u ON u.id = c.user_id ";

Comment read_comment(Query& q) {
  Comment c;
  c.id = q.int64(0);
  c.card_id = q.int64(1);
  c.enterprise_id = q.int64(2);
  c.comment = q.text(3);
  c.created_at = q.int64(4);
  c.updated_at = q.int64(5);
  // Column 6 is the joined user's id; NULL means no user was found, and `user` stays unset.
  if (!q.is_null(6))
    c.user = BoardUser{q.int64(6), q.text(7), q.text(8), q.optional_text(9), q.optional_text(10)};
  return c;
}

}  // namespace

std::vector<Comment> CommentRepository::of_card(std::int64_t card_id) {
  std::vector<Comment> list;
  // Comment id to position in `list`. Positions stay valid while the vector grows, which pointers
  // to its elements would not.
  std::map<std::int64_t, std::size_t> at;
  {
    auto q = db_.query(std::string(kSelect) + "WHERE c.card_id = ? ORDER BY c.created_at, c.id",
                       card_id);
    while (q->step()) {
      // Taken before the push, so the size is the index the new comment is about to get: 0 for the
      // first.
      at[q->int64(0)] = list.size();
      list.push_back(read_comment(*q));
    }
  }
  if (list.empty()) return list;
  {
    auto q = db_.query(
        "SELECT a.comment_id, a.id, a.url, a.original_name, a.mime_type, a.kind, a.size, "
        "a.upload_file_id FROM comment_attachments a JOIN comments c ON c.id = a.comment_id "
        "WHERE c.card_id = ? ORDER BY a.id",
        card_id);
    while (q->step()) {
      // The subscript would create position 0 for an unknown id, so this query must keep the same
      // card condition as the first.
      list[at[q->int64(0)]].attachments.push_back({q->int64(1), q->text(2), q->text(3), q->text(4),
                                                   q->text(5), q->int64(6), q->optional_int64(7)});
    }
  }
  {
    // Ordering by rowid gives the mentions in the order they were inserted.
    auto q = db_.query(
        "SELECT m.comment_id, m.user_id, m.name FROM comment_mentions m "
        "JOIN comments c ON c.id = m.comment_id WHERE c.card_id = ? ORDER BY m.rowid",
        card_id);
    while (q->step()) list[at[q->int64(0)]].mentions.push_back({q->optional_int64(1), q->text(2)});
  }
  return list;
}

std::optional<Comment> CommentRepository::by_id(std::int64_t id) {
  std::int64_t card_id = 0;
  {
    auto q = db_.query("SELECT card_id FROM comments WHERE id = ?", id);
    if (!q->step()) return std::nullopt;
    card_id = q->int64(0);
  }
  // Reads all comments of the card to return one, at a cost that grows with the card's discussion.
  for (auto& c : of_card(card_id))
    if (c.id == id) return std::move(c);
  return std::nullopt;
}

// Nothing is returned both for a missing comment and for one without an author; callers cannot
// tell the two apart.
std::optional<std::int64_t> CommentRepository::author_of(std::int64_t id) {
  auto q = db_.query("SELECT user_id FROM comments WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return q->optional_int64(0);
}

std::int64_t CommentRepository::create(std::int64_t card_id, std::int64_t enterprise_id,
                                       std::int64_t user_id, const std::string& text) {
  // One clock reading for both columns, so a new comment has equal created_at and updated_at.
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO comments (card_id, enterprise_id, user_id, comment, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      card_id, enterprise_id, user_id, text, now, now);
  return db_.last_insert_id();
}

void CommentRepository::set_text(std::int64_t id, const std::string& text) {
  db_.run("UPDATE comments SET comment = ?, updated_at = ? WHERE id = ?", text,
          clock::now_seconds(), id);
}

void CommentRepository::touch(std::int64_t id) {
  db_.run("UPDATE comments SET updated_at = ? WHERE id = ?", clock::now_seconds(), id);
}

void CommentRepository::add_attachment(std::int64_t comment_id, const CommentAttachment& a) {
  db_.run(
      "INSERT INTO comment_attachments (comment_id, url, original_name, mime_type, kind, size, "
      "upload_file_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      comment_id, a.url, a.original_name, a.mime_type, a.kind, a.size, a.upload_file_id,
      clock::now_seconds());
}

// Asking for both ids means an attachment of another comment is left in place.
void CommentRepository::remove_attachment(std::int64_t comment_id, std::int64_t attachment_id) {
  db_.run("DELETE FROM comment_attachments WHERE comment_id = ? AND id = ?", comment_id,
          attachment_id);
}

// Replaces the whole set, so an empty list clears it. Delete and inserts are separate statements;
// a failure between them loses mentions unless the caller holds a transaction.
void CommentRepository::set_mentions(std::int64_t comment_id,
                                     const std::vector<CommentMention>& mentions) {
  db_.run("DELETE FROM comment_mentions WHERE comment_id = ?", comment_id);
  for (const auto& m : mentions) {
    db_.run("INSERT OR IGNORE INTO comment_mentions (comment_id, user_id, name) VALUES (?, ?, ?)",
            comment_id, m.user_id, m.name);
  }
}

void CommentRepository::remove(std::int64_t id) {
  db_.run("DELETE FROM comments WHERE id = ?", id);
}

}  // namespace vorn::store
