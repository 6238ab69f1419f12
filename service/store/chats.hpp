#pragma once
// Conversations of an organisation, their participants and each user's read mark and favourite.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/chat_records.hpp"
#include "store/database.hpp"

namespace vorn::store {

struct NewChannel {
  std::int64_t enterprise_id = 0;
  std::string name;
  std::string visibility = "public";
  std::string color;
  std::optional<std::string> photo;
  std::int64_t owner_id = 0;
};

class ChatRepository {
 public:
  explicit ChatRepository(Connection& connection) : db_(connection) {}

  std::optional<Chat> by_id(std::int64_t id);
  // Every conversation of the organisation, oldest first.
  std::vector<Chat> of_enterprise(std::int64_t enterprise_id);

  // The conversation of two members (made, with both as participants, when absent).
  Chat ensure_direct(std::int64_t enterprise_id, std::int64_t a, std::int64_t b, std::int64_t now);
  // The conversation of an environment (made when absent).
  Chat ensure_environment(std::int64_t enterprise_id, std::int64_t environment_id,
                          std::int64_t now);
  // A channel with its creator as owner (call inside a transaction).
  Chat create_channel(const NewChannel& input, std::int64_t now);
  void rename(std::int64_t id, const std::string& name, std::int64_t now);
  void describe(std::int64_t id, const std::optional<std::string>& description, std::int64_t now);
  void set_settings(std::int64_t id, const std::string& visibility, bool only_admins_can_post,
                    std::int64_t now);
  void remove(std::int64_t id);
  void set_photo(std::int64_t id, const std::optional<std::string>& stored_name, std::int64_t now);
  // Whether a stored upload is the picture of a channel.
  bool is_picture(const std::string& stored_name);

  // The rows of a channel or direct conversation, oldest first.
  std::vector<ChatParticipant> participant_rows(std::int64_t chat_id);
  std::optional<std::string> participant_role(std::int64_t chat_id, std::int64_t user_id);
  void set_participant(std::int64_t chat_id, std::int64_t user_id, const std::string& role,
                       std::int64_t now);
  bool remove_participant(std::int64_t chat_id, std::int64_t user_id);

  // Members of the organisation with their organisation role, oldest membership first.
  std::vector<std::pair<BoardUser, std::string>> organisation_members(std::int64_t enterprise_id);

  std::int64_t last_read(std::int64_t chat_id, std::int64_t user_id);
  // Sets the mark wherever it was (the demo seed).
  void set_last_read(std::int64_t chat_id, std::int64_t user_id, std::int64_t message_id);
  // Moves the mark forward only.
  void mark_read(std::int64_t chat_id, std::int64_t user_id, std::int64_t message_id);
  bool is_favorite(std::int64_t chat_id, std::int64_t user_id);
  void set_favorite(std::int64_t chat_id, std::int64_t user_id, bool favorite);

  // Messages of others after the user's read mark that are not deleted.
  std::int64_t unread_count(std::int64_t chat_id, std::int64_t user_id);
  // The same for every conversation of the organisation with unread messages.
  std::map<std::int64_t, std::int64_t> unread_counts(std::int64_t enterprise_id,
                                                     std::int64_t user_id);
  // Conversations of the organisation that the user starred.
  std::vector<std::int64_t> favorites(std::int64_t enterprise_id, std::int64_t user_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
