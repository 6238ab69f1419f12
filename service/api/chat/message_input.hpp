#pragma once
// What a send or forward request carries, from a multipart form or a JSON body: the text, the
// files (each at most 50 MiB, else 413), mentions, the replied-to message and forward targets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/reply_texts.hpp"
#include "http/multipart.hpp"
#include "http/request.hpp"

namespace vorn::api {

inline constexpr std::uint64_t kMaxChatFileBytes = 50ull * 1024 * 1024;
inline constexpr std::size_t kMaxChatFiles = 10;
inline constexpr std::size_t kMaxMessageBytes = 20000;

struct MessageInput {
  std::optional<std::string> text;  // none when absent or blank
  std::vector<http::FormPart> files;
  std::vector<std::string> mentions;   // user ids as text, or "all"
  std::int64_t parent_id = 0;          // 0: not a reply; -1: given but unusable
  std::vector<std::int64_t> chat_ids;  // forward targets; -1 for an unusable entry
};

// Throws HttpError 400 for a malformed body, 413 for a file over the limit, 422 for too long a
// text or too many files.
MessageInput read_message_input(const http::Request& request, const Texts& t);

bool is_multipart(const http::Request& request);

}  // namespace vorn::api
