#pragma once
// Comments of cards with their attachments and the members they mention.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

class CommentRepository {
 public:
  explicit CommentRepository(Connection& connection) : db_(connection) {}

  // The card's comments, oldest first, each with its author, attachments and mentions.
  std::vector<Comment> of_card(std::int64_t card_id);
  std::optional<Comment> by_id(std::int64_t id);
  // The author's id (none once the account is gone).
  std::optional<std::int64_t> author_of(std::int64_t id);

  std::int64_t create(std::int64_t card_id, std::int64_t enterprise_id, std::int64_t user_id,
                      const std::string& text);
  void set_text(std::int64_t id, const std::string& text);
  void touch(std::int64_t id);
  void add_attachment(std::int64_t comment_id, const CommentAttachment& attachment);
  void remove_attachment(std::int64_t comment_id, std::int64_t attachment_id);
  // Replaces the mentions of a comment.
  void set_mentions(std::int64_t comment_id, const std::vector<CommentMention>& mentions);
  void remove(std::int64_t id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
