/*
 * Connects the chat requests to the router and adds the rule that decides who may listen to a
 * conversation's live channel; that rule ends in the same ChatDirectory::may_read that
 * require_chat asks.
 */
#include "api/chat/chat.hpp"

#include "api/broadcasting/channel_access.hpp"
#include "api/chat/chat_directory.hpp"
#include "store/chats.hpp"

namespace vorn::api {
namespace {

// "private-chat.{id}": only readers of the conversation listen.
std::optional<bool> chat_channel_verdict(store::Connection& db, const store::User& user,
                                         std::string_view channel) {
  constexpr std::string_view kPrefix = "private-chat.";
  // No value means the name is not a chat channel; once the prefix matches, an unusable id, an
  // unknown conversation or a deleted organisation gives false.
  if (!channel.starts_with(kPrefix)) return std::nullopt;
  const auto id = channel_id(channel, kPrefix);
  if (!id) return false;
  const auto chat = store::ChatRepository(db).by_id(*id);
  if (!chat) return false;
  const auto enterprise = store::OrganisationRepository(db).by_id(chat->enterprise_id);
  if (!enterprise || enterprise->deleted_at) return false;
  return ChatDirectory(db, *enterprise).may_read(*chat, user.id);
}

}  // namespace

void register_chat(http::Router& router, ServiceContext& ctx) {
  ctx.channels.add(chat_channel_verdict);
  register_chat_conversations(router, ctx);
  register_chat_messages(router, ctx);
  register_chat_channels(router, ctx);
  register_chat_search(router, ctx);
}

}  // namespace vorn::api
