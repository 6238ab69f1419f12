#pragma once
// Conversations, participants and messages as the client receives them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/chat/chat_directory.hpp"
#include "store/chat_records.hpp"
#include "store/database.hpp"

namespace vorn::api {

// "private-chat.{id}": the conversation's live channel.
// The address a stored upload (message file or channel picture) downloads from.
std::string media_url(const std::string& public_url, const std::string& stored_name);
std::string chat_channel(std::int64_t chat_id);
// The first letter of a name, upper case (one UTF-8 character).
std::string first_letter(const std::string& name);

nlohmann::json participant_json(const store::ChatParticipant& participant);

// Messages with their files, mentions, reactions and replied-to messages, loaded together.
class MessageWriter {
 public:
  MessageWriter(store::Connection& db, std::string public_url)
      : db_(db), public_url_(std::move(public_url)) {}
  std::vector<nlohmann::json> write(const std::vector<store::ChatMessage>& messages);
  nlohmann::json write(const store::ChatMessage& message) { return write(std::vector{message})[0]; }
  nlohmann::json media_json(const store::ChatFile& file) const;
  std::string media_url(const std::string& stored_name) const;

 private:
  store::Connection& db_;
  std::string public_url_;
};

// How one user sees a conversation.
struct ChatView {
  bool is_favorite = false;
  std::int64_t unread_messages = 0;
  nlohmann::json last_message = nullptr;
};
// `public_url` makes the address of a channel picture.
nlohmann::json chat_json(const store::Chat& chat, const ChatDirectory& directory,
                         std::int64_t viewer_id, const ChatView& view,
                         const std::string& public_url);

// The conversation record as `viewer_id` sees it now (favourite, unread, last message).
nlohmann::json chat_json_for(store::Connection& db, const std::string& public_url,
                             const store::Chat& chat, const ChatDirectory& directory,
                             std::int64_t viewer_id);

}  // namespace vorn::api
