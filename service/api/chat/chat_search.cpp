// Message search (in one conversation, or grouped by conversation across those the caller reads)
// and the files list of a conversation.
#include "api/chat/chat.hpp"
#include "api/chat/chat_access.hpp"
#include "api/chat/chat_json.hpp"
#include "api/chat/chat_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "store/chat_messages.hpp"
#include "store/chats.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = chat_texts;

// Both limits count bytes of the trimmed text, not characters.
constexpr std::size_t kMinSearch = 2;
constexpr std::size_t kMaxSearch = 200;
// These messages come on top of the page's groups and are not part of the reported total.
constexpr std::int64_t kNewestMessagesInGroups = 10;

// A message without an author keeps a null sender, and one without text gives an empty string in
// both text fields.
json message_result(const store::ChatMessage& m, const std::string& chat_name) {
  json sender = nullptr;
  if (m.author) {
    sender = {
        {"id", m.author->id},
        {"name", m.author->name},
        {"photo", m.author->profile_photo_path ? json(*m.author->profile_photo_path) : json()},
        {"last_message_at", clock::iso8601(m.sent_at)}};
  }
  const std::string text = m.text.value_or("");
  return {{"result_type", "message"}, {"id", m.id},
          {"chat_id", m.chat_id},     {"chat_name", chat_name},
          {"sender", sender},         {"created_at", clock::iso8601(m.sent_at)},
          {"message", text},          {"content", {{"text", text}}}};
}

// Trimming comes before cutting, so leading blanks do not use up the 200 bytes. A missing
// parameter gives an empty text.
std::string search_text(const http::Request& request) {
  std::string text = trimmed(request.query_value("search").value_or(""));
  if (text.size() > kMaxSearch) text.resize(kMaxSearch);
  return text;
}

// A non-empty chat_id searches that one conversation; otherwise the results are grouped over the
// organisation's conversations the caller may read.
http::Response search(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::string text = search_text(request);
  const http::PageRequest page = http::page_request(request, 20, 50);
  store::ChatMessageRepository messages(*db);
  const auto chat_param = request.query_value("chat_id");
  if (chat_param && !chat_param->empty()) {
    // Access is checked before the text length, so a too short text does not get an empty page for
    // a conversation the caller cannot reach.
    const ChatAccess access = require_chat(*db, user, parse_id(*chat_param));
    if (text.size() < kMinSearch)
      return http::Response::json(http::page_reply(json::array(), page, 0));
    // The name depends on the viewer, since a direct conversation carries the other member's name,
    // so it is taken from the record built for this user.
    const std::string name =
        chat_json(access.chat, access.directory, user.id, {}, ctx.settings.public_url)["name"];
    json list = json::array();
    for (const auto& m : messages.search({access.chat.id}, text, page.offset(), page.per_page)) {
      list.push_back(message_result(m, name));
    }
    return http::Response::json(
        http::page_reply(std::move(list), page, messages.search_count({access.chat.id}, text)));
  }
  const Access organisation = require_chat_organisation(*db, user, request);
  if (text.size() < kMinSearch)
    return http::Response::json(http::page_reply(json::array(), page, 0));
  const ChatDirectory directory(*db, organisation.enterprise);
  // Filled in the same loop as ids, which is what lets the at() lookups below find each
  // conversation the searches return.
  std::map<std::int64_t, json> readable;  // id → record as the caller sees it
  std::vector<std::int64_t> ids;
  for (const auto& chat : store::ChatRepository(*db).of_enterprise(organisation.enterprise.id)) {
    // This check is what keeps unreadable conversations out: both searches below are given only
    // the ids that pass it.
    if (!directory.may_read(chat, user.id)) continue;
    ids.push_back(chat.id);
    readable.emplace(chat.id, chat_json(chat, directory, user.id, {}, ctx.settings.public_url));
  }
  const auto groups = messages.search_groups(ids, text);
  json list = json::array();
  // Groups are paged in memory. With 45 groups and 20 per page, offset 40 covers indexes 40 to 44,
  // and offset 60 is clamped to 45, so the loop adds nothing.
  const auto first = std::min<std::size_t>(page.offset(), groups.size());
  const auto last = std::min<std::size_t>(first + page.per_page, groups.size());
  for (std::size_t i = first; i < last; ++i) {
    const auto& chat = readable.at(groups[i].first);
    list.push_back({{"result_type", "chat"},
                    {"chat_id", groups[i].first},
                    {"chat_name", chat["name"]},
                    {"chat_type", chat["kind"]},
                    {"avatar", chat["avatar"]},
                    {"messages_count", groups[i].second}});
  }
  // Later pages hold groups only, so the newest messages are not repeated on each of them.
  if (page.page == 1) {
    for (const auto& m : messages.search(ids, text, 0, kNewestMessagesInGroups)) {
      list.push_back(message_result(m, readable.at(m.chat_id)["name"]));
    }
  }
  // The total counts groups, so the page count follows them even when messages were appended.
  return http::Response::json(
      http::page_reply(std::move(list), page, static_cast<std::int64_t>(groups.size())));
}

// The slash belongs to the match: "image/png" is an image, while "application/pdf" and an empty
// type are both "file".
std::string file_kind(const std::string& type) {
  for (const char* kind : {"image", "video", "audio"}) {
    if (type.starts_with(std::string(kind) + "/")) return kind;
  }
  return "file";
}

http::Response files(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, parse_id(request.param("chat")));
  const http::PageRequest page = http::page_request(request, 24, 100);
  std::string name = search_text(request);
  // Three states: unset lists every file, true only media, false only documents. An unknown filter
  // value leaves it unset.
  std::optional<bool> media;
  const std::string filter = request.query_value("filter").value_or("");
  if (filter == "media") media = true;
  if (filter == "documents") media = false;
  store::ChatMessageRepository messages(*db);
  const MessageWriter writer(*db, ctx.settings.public_url);
  json list = json::array();
  for (const auto& entry :
       messages.files(access.chat.id, name, media, page.offset(), page.per_page)) {
    json record = writer.media_json(entry.file);
    record["kind"] = file_kind(entry.file.type);
    record["message"] = {
        {"id", entry.file.message_id},
        {"created_at", clock::iso8601(entry.sent_at)},
        {"sender",
         entry.sender ? json{{"id", entry.sender->id}, {"name", entry.sender->name}} : json()}};
    list.push_back(std::move(record));
  }
  // The count takes the same conversation, name and filter as the list, so the total fits the
  // pages.
  return http::Response::json(
      {{"data", http::page_reply(std::move(list), page,
                                 messages.files_count(access.chat.id, name, media))}});
}

}  // namespace

// Search takes its conversation from the optional chat_id query value, files from the path.
void register_chat_search(http::Router& router, ServiceContext& ctx) {
  router.get("/api/chats/search", handler(ctx, search));
  router.get("/api/chats/{chat}/files", handler(ctx, files));
}

}  // namespace vorn::api
