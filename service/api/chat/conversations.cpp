// Conversations: the list (making the direct and environment conversations the caller is due),
// one conversation, favourites, read marks and typing signals.
#include <set>

#include "api/chat/chat.hpp"
#include "api/chat/chat_access.hpp"
#include "api/chat/chat_json.hpp"
#include "api/chat/chat_live.hpp"
#include "api/chat/chat_presence.hpp"
#include "api/chat/chat_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "store/chat_messages.hpp"
#include "store/chats.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = chat_texts;

// The id goes straight into require_chat in the handlers below, before they touch anything that
// belongs to the conversation. The function of the same name in messages.cpp does not clash,
// because both sit in unnamed namespaces.
std::int64_t chat_id_of(const http::Request& request) { return parse_id(request.param("chat")); }

// Makes the direct conversations with every other member and the conversations of the
// environments the caller reads, where they are missing. True when it made any.
bool ensure_due_conversations(store::Connection& db, const ChatDirectory& directory,
                              const std::vector<store::Chat>& chats, std::int64_t user_id) {
  // The caller's own id also lands in this set, since the caller takes part in these
  // conversations. That does no harm because the search for missing partners skips the caller
  // anyway.
  std::set<std::int64_t> partners;
  std::set<std::int64_t> environments;
  for (const auto& chat : chats) {
    // Noted before the check on reading rights, so an existing environment conversation counts as
    // present whoever may read it.
    if (chat.environment_id) environments.insert(*chat.environment_id);
    // Direct conversations between other people must not count. With caller 1 and a conversation
    // between 2 and 3, counting it would mark both as partners already, and caller 1 would never
    // get a conversation with either.
    if (chat.kind != "direct" || !directory.may_read(chat, user_id)) continue;
    for (const auto& p : directory.participants(chat)) partners.insert(p.user.id);
  }
  std::vector<std::int64_t> missing_partners;
  for (const auto& [member, role] : directory.members()) {
    if (member.id != user_id && !partners.contains(member.id))
      missing_partners.push_back(member.id);
  }
  std::vector<std::int64_t> missing_environments;
  for (const auto& [id, environment] : directory.environments()) {
    if (!environments.contains(id)) missing_environments.push_back(id);
  }
  // The usual case once everything has been made: no transaction is opened and the list request
  // writes nothing.
  if (missing_partners.empty() && missing_environments.empty()) return false;
  const std::int64_t now = clock::now_seconds();
  const std::int64_t enterprise_id = directory.enterprise().id;
  // The missing conversations are committed together, and they share one timestamp taken before
  // the transaction.
  store::Transaction tx(db);
  store::ChatRepository repo(db);
  for (const std::int64_t partner : missing_partners) {
    repo.ensure_direct(enterprise_id, user_id, partner, now);
  }
  for (const std::int64_t environment : missing_environments) {
    repo.ensure_environment(enterprise_id, environment, now);
  }
  tx.commit();
  return true;
}

// A GET that may write: the first listing after a member or environment is added makes the missing
// conversations. The list is then sorted into sections, with reading rights checked for each
// conversation, because of_enterprise is asked by enterprise alone and not by user.
http::Response list_chats(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access organisation = require_chat_organisation(*db, user, request);
  store::ChatRepository repo(*db);
  auto chats = repo.of_enterprise(organisation.enterprise.id);
  // The directory passed here is a temporary that only serves to find what is missing. When
  // something was made, the list is read again so that the new conversations appear in this same
  // reply, and the directory used for writing it is built afterwards.
  if (ensure_due_conversations(*db, ChatDirectory(*db, organisation.enterprise), chats, user.id)) {
    chats = repo.of_enterprise(organisation.enterprise.id);
  }
  const ChatDirectory directory(*db, organisation.enterprise);
  const auto unread = repo.unread_counts(organisation.enterprise.id, user.id);
  const auto favorite_ids = repo.favorites(organisation.enterprise.id, user.id);
  // Copied into a set because membership is tested once for each conversation in the loop.
  const std::set<std::int64_t> favorites(favorite_ids.begin(), favorite_ids.end());
  store::ChatMessageRepository messages(*db);
  MessageWriter writer(*db, ctx.settings.public_url);
  const ChatPresence presence(ctx.hub.registry());

  // The four sections exist from the start, so one without conversations is sent as an empty array
  // and not left out.
  json data = {{"favorites", json::array()},
               {"channel", json::array()},
               {"environments", json::array()},
               {"directs", json::array()}};
  for (const auto& chat : chats) {
    if (!directory.may_read(chat, user.id)) continue;
    // A direct conversation needs two people. One whose directory entry yields fewer than two
    // participants is left out of the list, though it stays stored.
    if (chat.kind == "direct" && directory.participants(chat).size() < 2) continue;
    ChatView view;
    view.is_favorite = favorites.contains(chat.id);
    // A conversation missing from the map keeps the default count of ChatView.
    if (const auto it = unread.find(chat.id); it != unread.end()) view.unread_messages = it->second;
    if (auto last = messages.newest(chat.id)) view.last_message = writer.write(*last);
    // Being a favourite wins over the kind, so each conversation is listed once: a favourite
    // channel appears under "favorites" and not under "channel". Any kind other than "channel" or
    // "direct" falls through to "environments".
    const char* section = view.is_favorite         ? "favorites"
                          : chat.kind == "channel" ? "channel"
                          : chat.kind == "direct"  ? "directs"
                                                   : "environments";
    json record = chat_json(chat, directory, user.id, view, ctx.settings.public_url);
    // Presence is added to the finished record, so this has to come before the record is moved
    // into its section.
    presence.mark(record, user.id);
    data[section].push_back(std::move(record));
  }
  return http::Response::json({{"data", std::move(data)}});
}

http::Response show_chat(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  json record = chat_json_for(*db, ctx.settings.public_url, access.chat, access.directory, user.id);
  ChatPresence(ctx.hub.registry()).mark(record, user.id);
  return http::Response::json({{"data", std::move(record)}});
}

// Flips the stored state instead of taking a wanted one, so sending the same request twice
// restores the first state. The reply carries the new state for the client to show.
http::Response toggle_favorite(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  store::ChatRepository repo(*db);
  const bool favorite = !repo.is_favorite(access.chat.id, user.id);
  repo.set_favorite(access.chat.id, user.id, favorite);
  return http::Response::json({{"data", {{"chat_id", access.chat.id}, {"is_favorite", favorite}}}});
}

http::Response mark_read(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  const json body = request.json_body();
  const std::int64_t message_id = id_field(body, "message_id");
  store::ChatMessageRepository messages(*db);
  // An id that is not positive skips the lookup and ends in the same error as an unknown message.
  const auto message = message_id > 0 ? messages.by_id(message_id) : std::nullopt;
  // The message must belong to the conversation in the path. One from another conversation gets
  // the same reply as one that does not exist.
  if (!message || message->chat_id != access.chat.id) {
    http::ValidationErrors errors;
    errors.add("message_id", Texts(user)(texts::kInvalidField, {{"field", "message_id"}}));
    errors.throw_if_any();
  }
  store::ChatRepository repo(*db);
  // Has to precede the two reads below, so that the unread count in the reply already reflects the
  // new mark.
  repo.mark_read(access.chat.id, user.id, message_id);
  // Stays null when the conversation yields no newest message.
  json last = nullptr;
  if (auto newest = messages.newest(access.chat.id)) {
    last = MessageWriter(*db, ctx.settings.public_url).write(*newest);
  }
  return http::Response::json(
      {{"data",
        {{"chats", json::array({{{"id", access.chat.id},
                                 {"unread_messages", repo.unread_count(access.chat.id, user.id)},
                                 {"last_message", std::move(last)}}})}}}});
}

http::Response typing(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  const json body = request.json_body();
  // A missing key becomes null, so absent and wrongly typed values meet in one check. Only true
  // and false pass; 1 and "true" are refused.
  const json flag = body.value("is_typing", json());
  if (!flag.is_boolean()) {
    http::ValidationErrors errors;
    errors.add("is_typing", Texts(user)(texts::kInvalidField, {{"field", "is_typing"}}));
    errors.throw_if_any();
  }
  const bool is_typing = flag.get<bool>();
  const json data = {{"chat_id", access.chat.id},
                     {"user_id", user.id},
                     {"user_name", user.name},
                     {"is_typing", is_typing}};
  // Nothing is stored for a typing signal. Both calls below queue the same data on this object,
  // for the conversation and for its readers, and nothing goes out until publish.
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, access.chat, "chat.user.typing", data, user.id);
  to_readers(live, access.chat, access.directory, "chat.user.typing", data, user.id, user.id);
  live.publish();
  return http::Response::json({{"data", {{"is_typing", is_typing}}}});
}

}  // namespace

// Registration does not check who is calling. Each handler here begins with require_user and then
// settles access to the organisation or the conversation, and a handler added here has to do the
// same.
void register_chat_conversations(http::Router& router, ServiceContext& ctx) {
  router.get("/api/chats", handler(ctx, list_chats));
  router.get("/api/chats/{chat}", handler(ctx, show_chat));
  router.post("/api/chats/{chat}/favorite", handler(ctx, toggle_favorite));
  router.post("/api/chats/{chat}/messages/read", handler(ctx, mark_read));
  router.post("/api/chats/{chat}/typing", handler(ctx, typing));
}

}  // namespace vorn::api
