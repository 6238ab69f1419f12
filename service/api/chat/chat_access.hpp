#pragma once
// The checks every chat request runs: the organisation it works in, and a conversation or message
// the caller may read. A conversation the caller may not read is unknown to them (404).
#include <cstdint>

#include "api/chat/chat_directory.hpp"
#include "api/organisations/membership.hpp"
#include "http/request.hpp"
#include "store/chat_records.hpp"
#include "store/users.hpp"

namespace vorn::api {

struct ChatAccess {
  ChatDirectory directory;
  store::Chat chat;
};

struct MessageAccess {
  ChatAccess chat;
  store::ChatMessage message;
};

// The organisation of the request: the query's `enterprise_id`, else the `X-Enterprise-Id` uuid,
// else the caller's last organisation; the caller must belong to it.
Access require_chat_organisation(store::Connection& db, const store::User& user,
                                 const http::Request& request);
// A conversation by id that the caller reads.
ChatAccess require_chat(store::Connection& db, const store::User& user, std::int64_t chat_id);
// A message by id in a conversation the caller reads.
MessageAccess require_message(store::Connection& db, const store::User& user,
                              std::int64_t message_id);
// 403 unless the caller administers the channel (422 for a conversation that is not a channel).
void require_channel_admin(const ChatAccess& access, const store::User& user);

}  // namespace vorn::api
