#pragma once
// The records of chat as the store reads them. Times are seconds since the epoch.
#include <cstdint>
#include <optional>
#include <string>

#include "store/work_records.hpp"

namespace vorn::store {

struct Chat {
  std::int64_t id = 0;
  std::int64_t enterprise_id = 0;
  std::string kind;  // "direct", "channel" or "environment"
  std::string name;
  std::optional<std::string> description;
  std::string color;
  std::optional<std::string> photo;
  std::string visibility = "public";
  bool only_admins_can_post = false;
  std::optional<std::int64_t> environment_id;
  std::optional<std::int64_t> created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool is_channel() const { return kind == "channel"; }
  bool is_private_channel() const { return is_channel() && visibility == "private"; }
};

struct ChatParticipant {
  BoardUser user;
  std::string role = "member";  // "owner", "admin" or "member"
};

struct ChatFile {
  std::int64_t id = 0;
  std::int64_t message_id = 0;
  std::string stored_name;
  std::string name;
  std::string type;
  std::int64_t size = 0;
};

struct ChatMessage {
  std::int64_t id = 0;
  std::int64_t chat_id = 0;
  std::optional<BoardUser> author;
  std::optional<std::string> text;
  std::optional<std::int64_t> parent_id;
  std::optional<std::string> forwarded_from;  // JSON object text
  std::optional<std::string> system_kind;
  std::optional<std::int64_t> system_target_id;
  std::optional<std::string> system_target_name;
  std::optional<std::string> system_new_value;
  std::int64_t sent_at = 0;
  std::optional<std::int64_t> edited_at;
  std::optional<std::int64_t> deleted_at;
};

// A file of a message with who sent it, as the files list shows it.
struct ChatFileEntry {
  ChatFile file;
  std::int64_t sent_at = 0;
  std::optional<BoardUser> sender;
};

}  // namespace vorn::store
