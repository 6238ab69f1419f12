/*
 * Turns the ids of a request into records the caller may use, or throws the HTTP error that ends
 * the request. require_message builds on require_chat, which loads the conversation, its
 * organisation and a ChatDirectory in that order and then asks may_read. require_channel_admin
 * works on the ChatAccess that results.
 */
#include "api/chat/chat_access.hpp"

#include "api/chat/chat_texts.hpp"
#include "api/environments/environment_access.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"
#include "store/chat_messages.hpp"
#include "store/chats.hpp"

namespace vorn::api {

namespace texts = chat_texts;

Access require_chat_organisation(store::Connection& db, const store::User& user,
                                 const http::Request& request) {
  std::optional<std::int64_t> enterprise_id;
  if (const auto id = request.query_value("enterprise_id")) enterprise_id = parse_id(*id);
  return require_scope_organisation(db, user, request, enterprise_id);
}

ChatAccess require_chat(store::Connection& db, const store::User& user, std::int64_t chat_id) {
  // Built once so that an unknown id, a deleted organisation and a conversation the caller may not
  // read give the same 404.
  const http::HttpError not_found(404, Texts(user)(texts::kNotFound));
  auto chat = chat_id > 0 ? store::ChatRepository(db).by_id(chat_id) : std::nullopt;
  if (!chat) throw not_found;
  auto enterprise = store::OrganisationRepository(db).by_id(chat->enterprise_id);
  if (!enterprise || enterprise->deleted_at) throw not_found;
  ChatAccess access{ChatDirectory(db, *enterprise), std::move(*chat)};
  if (!access.directory.may_read(access.chat, user.id)) throw not_found;
  return access;
}

MessageAccess require_message(store::Connection& db, const store::User& user,
                              std::int64_t message_id) {
  auto message = message_id > 0 ? store::ChatMessageRepository(db).by_id(message_id) : std::nullopt;
  if (!message) throw http::HttpError(404, Texts(user)(texts::kMessageNotFound));
  // A refusal from require_chat carries the conversation's text; throwing again with the message's
  // own text makes an unreadable message look the same as a missing one.
  try {
    ChatAccess chat = require_chat(db, user, message->chat_id);
    return {std::move(chat), std::move(*message)};
  } catch (const http::HttpError&) {
    throw http::HttpError(404, Texts(user)(texts::kMessageNotFound));
  }
}

void require_channel_admin(const ChatAccess& access, const store::User& user) {
  // Checked first because may_administer is also false for anything but a channel, which would
  // turn this 422 into a 403.
  if (!access.chat.is_channel()) {
    throw http::HttpError(422, Texts(user)(texts::kChannelsOnly));
  }
  if (!access.directory.may_administer(access.chat, user.id)) {
    throw http::HttpError(403, Texts(user)(texts::kAdminsOnly));
  }
}

}  // namespace vorn::api
