#pragma once
// Messages of conversations with their files, mentions and reactions; search and the files list.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/chat_records.hpp"
#include "store/database.hpp"

namespace vorn::store {

struct NewChatMessage {
  std::int64_t chat_id = 0;
  std::optional<std::int64_t> user_id;
  std::optional<std::string> text;
  std::optional<std::int64_t> parent_id;
  std::optional<std::string> forwarded_from;
  std::optional<std::string> system_kind;
  std::optional<std::int64_t> system_target_id;
  std::optional<std::string> system_target_name;
  std::optional<std::string> system_new_value;
  std::int64_t sent_at = 0;
};

// (emoji, user) pairs in the order they were given.
using Reactions = std::vector<std::pair<std::string, BoardUser>>;

class ChatMessageRepository {
 public:
  explicit ChatMessageRepository(Connection& connection) : db_(connection) {}

  std::int64_t create(const NewChatMessage& input);
  std::optional<ChatMessage> by_id(std::int64_t id);
  // Newest first: `limit` messages from `offset`, or, with `before_id`, older than that id.
  std::vector<ChatMessage> page(std::int64_t chat_id, std::optional<std::int64_t> before_id,
                                std::int64_t offset, std::int64_t limit);
  std::int64_t count(std::int64_t chat_id);
  // Messages newer than `id` (how many precede it on the newest-first pages).
  std::int64_t count_newer(std::int64_t chat_id, std::int64_t id);
  std::optional<ChatMessage> newest(std::int64_t chat_id);
  std::vector<ChatMessage> by_ids(const std::vector<std::int64_t>& ids);

  void add_file(std::int64_t message_id, const ChatFile& file);
  std::map<std::int64_t, std::vector<ChatFile>> files_of(const std::vector<std::int64_t>& ids);
  std::optional<ChatFile> file_by_stored_name(const std::string& stored_name);
  // Stored names of every file of a conversation.
  std::vector<std::string> stored_names_of_chat(std::int64_t chat_id);

  void add_mention(std::int64_t message_id, std::optional<std::int64_t> user_id);
  // User ids mentioned per message; 0 stands for the broadcast mention.
  std::map<std::int64_t, std::vector<std::int64_t>> mentions_of(
      const std::vector<std::int64_t>& ids);

  // Adds the user's reaction, or takes it away when present; true when added.
  bool toggle_reaction(std::int64_t message_id, std::int64_t user_id, const std::string& emoji,
                       std::int64_t now);
  std::map<std::int64_t, Reactions> reactions_of(const std::vector<std::int64_t>& ids);

  void edit(std::int64_t id, const std::string& text, std::int64_t now);
  // Keeps the row as a mark; its text, files, mentions and reactions go. Answers the stored
  // names of the files it had.
  std::vector<std::string> mark_deleted(std::int64_t id, std::int64_t now);

  // Live messages whose text contains `text`, in the given conversations, newest first.
  std::vector<ChatMessage> search(const std::vector<std::int64_t>& chat_ids,
                                  const std::string& text, std::int64_t offset, std::int64_t limit);
  std::int64_t search_count(const std::vector<std::int64_t>& chat_ids, const std::string& text);
  // Matches per conversation, most first.
  std::vector<std::pair<std::int64_t, std::int64_t>> search_groups(
      const std::vector<std::int64_t>& chat_ids, const std::string& text);

  // Files of live messages, newest first; `media` true: images and videos only, false: the
  // rest, none: all.
  std::vector<ChatFileEntry> files(std::int64_t chat_id, const std::string& name_contains,
                                   std::optional<bool> media, std::int64_t offset,
                                   std::int64_t limit);
  std::int64_t files_count(std::int64_t chat_id, const std::string& name_contains,
                           std::optional<bool> media);

 private:
  Connection& db_;
};

}  // namespace vorn::store
