#pragma once
// What a comment request sends, multipart (with files) or JSON. Mentions come in two shapes: the
// JSON text of {type, value, user_id, id} when a comment is written, a bare user id (or "all")
// when it is edited; both are read on both requests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/reply_texts.hpp"
#include "http/multipart.hpp"
#include "http/request.hpp"

namespace vorn::api {

inline constexpr std::size_t kMaxCommentBytes = 10000;
inline constexpr std::size_t kMaxCommentFiles = 10;

struct MentionInput {
  std::optional<std::int64_t> user_id;  // none: everyone ("all")
  std::string name;
};

struct CommentInput {
  std::optional<std::string> text;  // when sent
  std::int64_t card_id = 0;         // 0 when absent or unusable
  std::optional<std::int64_t> enterprise_id;
  std::vector<http::FormPart> files;
  std::vector<std::int64_t> delete_attachments;  // 0 for an unusable entry
  std::vector<MentionInput> mentions;
};

// Throws 422 for a text over kMaxCommentBytes, an unreadable mention or too many files.
CommentInput read_comment_input(const http::Request& request, const Texts& t);

// One `mentions[]` entry in either shape; nothing when it names nobody usable.
std::optional<MentionInput> parse_mention(std::string_view entry);

}  // namespace vorn::api
