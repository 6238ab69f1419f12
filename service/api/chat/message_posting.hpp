#pragma once
// Adding a message to a conversation: files written to the upload store, the row and its files
// and mentions in one transaction, then "chat.message.sent" (or "chat.system.event") on the
// conversation's channel and "chat.message.received" with each other reader's exact unread count
// on their member channel. Posts are serialised from the transaction to the last event, so the
// counts readers receive only grow in the order messages were stored.
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "api/chat/chat_access.hpp"
#include "api/context.hpp"
#include "api/live/live_events.hpp"
#include "http/multipart.hpp"
#include "store/chat_messages.hpp"

namespace vorn::api {

struct Post {
  store::NewChatMessage message;
  const std::vector<http::FormPart>* files = nullptr;
  std::vector<std::optional<std::int64_t>> mentions;  // none: the broadcast mention
};

// Stores the post and queues its events on `live`; publishes them before returning. Answers the
// stored message as the client receives it.
nlohmann::json post_message(ServiceContext& ctx, store::Connection& db, const ChatAccess& access,
                            Post post, LiveEvents& live);

// Held by any write whose events must follow the order of stored posts.
std::unique_lock<std::mutex> posting_lock();

// Removes files of the upload store by stored name (after their rows went).
void remove_stored_files(ServiceContext& ctx, const std::vector<std::string>& stored_names);

}  // namespace vorn::api
