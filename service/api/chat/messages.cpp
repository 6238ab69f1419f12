// Messages: the pages of a conversation, sending (with files, mentions and replies), editing and
// deleting within the window, reactions, forwarding and the files' download.
#include <algorithm>
#include <fstream>
#include <set>

#include "api/chat/chat.hpp"
#include "api/chat/chat_access.hpp"
#include "api/chat/chat_json.hpp"
#include "api/chat/chat_live.hpp"
#include "api/chat/chat_texts.hpp"
#include "api/chat/message_input.hpp"
#include "api/chat/message_posting.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "http/url.hpp"
#include "store/chats.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = chat_texts;

// How long after sending its author may still edit or delete a message.
constexpr std::int64_t kChangeWindowSeconds = 5 * 60;
// Counted in bytes, since one visible emoji may join several code points. A family of four joined
// by three zero-width joiners takes 4 × 4 + 3 × 3 = 25 bytes.
constexpr std::size_t kMaxEmojiBytes = 64;

std::int64_t chat_id_of(const http::Request& request) { return parse_id(request.param("chat")); }
std::int64_t message_id_of(const http::Request& request) {
  return parse_id(request.param("message"));
}

// One error has been added by the time throw_if_any runs, so this does not return. Callers depend
// on that and go on as if the value were good.
void invalid(const Texts& t, const std::string& field) {
  http::ValidationErrors errors;
  errors.add(field, t(texts::kInvalidField, {{"field", field}}));
  errors.throw_if_any();
}

http::Response list_messages(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  const http::PageRequest page = http::page_request(request, 30, 100);
  std::optional<std::int64_t> before;
  // An empty cursor counts as absent and starts from the newest page; a value that is not a
  // positive id is refused.
  if (const auto cursor = request.query_value("before"); cursor && !cursor->empty()) {
    before = parse_id(*cursor);
    if (*before <= 0) invalid(Texts(user), "before");
  }
  store::ChatMessageRepository messages(*db);
  auto list = messages.page(access.chat.id, before, page.offset(), page.per_page);
  const std::int64_t total = messages.count(access.chat.id);
  json next_cursor = nullptr;
  if (!list.empty() && total - messages.count_newer(access.chat.id, list.back().id) > 0) {
    next_cursor = list.back().id;
  }
  // The page arrives newest first and is sent oldest first. The cursor has to be taken from
  // list.back() before this, because afterwards the newest message sits there.
  std::reverse(list.begin(), list.end());
  json paginate =
      http::page_reply(MessageWriter(*db, ctx.settings.public_url).write(list), page, total);
  paginate["next_cursor"] = std::move(next_cursor);
  return http::Response::json({{"data",
                                {{"paginate", std::move(paginate)},
                                 {"unreaded_messages", store::ChatRepository(*db).unread_count(
                                                           access.chat.id, user.id)}}}});
}

// Mentions of readers of the conversation (none in a direct one); "all" is the broadcast one.
std::vector<std::optional<std::int64_t>> read_mentions(const ChatAccess& access,
                                                       const std::vector<std::string>& given) {
  std::vector<std::optional<std::int64_t>> mentions;
  // With only two people in the conversation a mention adds nothing, so what was given is dropped
  // without an error.
  if (access.chat.kind == "direct") return mentions;
  std::set<std::int64_t> seen;
  bool all = false;
  for (const auto& text : given) {
    if (text == "all") {
      // The empty optional stands for "all" and is added once. If user 7 may read the
      // conversation, "all", "7", "7", "all" gives two mentions: the broadcast one and 7.
      if (!all) mentions.push_back(std::nullopt);
      all = true;
      continue;
    }
    const std::int64_t id = parse_id(text);
    // Ids that are unusable, repeated or belong to someone who cannot read the conversation are
    // skipped, so a stale mention does not stop the message.
    if (id > 0 && !seen.contains(id) && access.directory.may_read(access.chat, id)) {
      seen.insert(id);
      mentions.push_back(id);
    }
  }
  return mentions;
}

// Separate from require_chat because reading and posting are different rights: a member who can
// open a channel may still get 403 here. Sending and forwarding both call it.
void require_post_rights(const ChatAccess& access, const store::User& user) {
  if (!access.directory.may_post(access.chat, user.id)) {
    throw http::HttpError(403, Texts(user)(texts::kAdminsOnlyPost));
  }
}

http::Response send_message(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  // Checked before the body is read, so someone without the right to post gets the 403 and not an
  // error about the content.
  require_post_rights(access, user);
  const MessageInput input = read_message_input(request, t);
  if (!input.text && input.files.empty()) {
    http::ValidationErrors errors;
    errors.add("content.text", t(texts::kEmptyMessage));
    errors.throw_if_any();
  }
  // 0 means no reply was asked for and skips the check. -1 goes in without a lookup and is refused
  // like an unknown message.
  if (input.parent_id != 0) {
    const auto parent = input.parent_id > 0
                            ? store::ChatMessageRepository(*db).by_id(input.parent_id)
                            : std::nullopt;
    // A reply must stay in its conversation, so a parent from another one is refused too.
    if (!parent || parent->chat_id != access.chat.id) invalid(t, "parent_id");
  }
  Post post;
  post.message.chat_id = access.chat.id;
  post.message.user_id = user.id;
  post.message.text = input.text;
  if (input.parent_id > 0) post.message.parent_id = input.parent_id;
  post.message.sent_at = clock::now_seconds();
  // Only a pointer is passed, so input has to outlive the post_message call, as it does here.
  post.files = &input.files;
  post.mentions = read_mentions(access, input.mentions);
  LiveEvents live(ctx.broadcaster(), request);
  return http::Response::json(201,
                              {{"data", post_message(ctx, *db, access, std::move(post), live)}});
}

// The author's own message, not deleted and still inside the change window.
void require_changeable(const MessageAccess& access, const store::User& user) {
  const Texts t(user);
  const auto& m = access.message;
  // Deletion is checked before authorship and age, so a deleted message gets this reply whoever
  // asks. System messages are turned away at the same point.
  if (m.deleted_at || m.system_kind) throw http::HttpError(422, t(texts::kDeleted));
  // A message without an author can be changed by nobody.
  if (!m.author || m.author->id != user.id) throw http::HttpError(403, t(texts::kAuthorOnly));
  // The limit itself still counts as inside: a message sent at second 1000 can be changed at 1300
  // and is refused at 1301.
  if (clock::now_seconds() - m.sent_at > kChangeWindowSeconds) {
    throw http::HttpError(403, t(texts::kEditWindow));
  }
}

http::Response edit_message(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const MessageAccess access = require_message(*db, user, message_id_of(request));
  require_changeable(access, user);
  const json body = request.json_body();
  const json content = body.value("content", json::object());
  std::string text = content.is_object() ? string_field(content, "text") : std::string();
  // The text may come as content.text or at the top level. The second is read only when the first
  // is missing or empty; a first one made of blanks is kept and refused below.
  if (text.empty()) text = string_field(body, "text");
  if (trimmed(text).empty()) {
    http::ValidationErrors errors;
    errors.add("content.text", t(texts::kEmptyMessage));
    errors.throw_if_any();
  }
  if (text.size() > kMaxMessageBytes) {
    http::ValidationErrors errors;
    errors.add("content.text", t(texts::kTextTooLong, {{"max", std::to_string(kMaxMessageBytes)}}));
    errors.throw_if_any();
  }
  store::ChatMessageRepository messages(*db);
  // Taken before the write and held until the event is out, so the update keeps its place among
  // the events of other posts and edits.
  auto lock = posting_lock();
  messages.edit(access.message.id, text, clock::now_seconds());
  // Read again from the store, because access.message still holds the text from before the edit.
  const json record = MessageWriter(*db, ctx.settings.public_url)
                          .write(store::required(messages.by_id(access.message.id), "the message"));
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, access.chat.chat, "chat.message.updated", record, user.id);
  live.publish();
  return http::Response::json({{"data", record}});
}

http::Response delete_message(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const MessageAccess access = require_message(*db, user, message_id_of(request));
  require_changeable(access, user);
  auto lock = posting_lock();
  std::vector<std::string> files;
  {
    store::Transaction tx(*db);
    files = store::ChatMessageRepository(*db).mark_deleted(access.message.id, clock::now_seconds());
    tx.commit();
  }
  // The files go only after the commit. Removing them earlier would leave rows pointing at files
  // that are gone if the transaction failed.
  remove_stored_files(ctx, files);
  LiveEvents live(ctx.broadcaster(), request);
  const json data = {{"message_id", access.message.id}, {"chat_id", access.message.chat_id}};
  to_chat(live, access.chat.chat, "chat.message.deleted", data, user.id);
  live.publish();
  return http::Response::json({{"data", data}});
}

bool plausible_emoji(const std::string& emoji) {
  if (emoji.empty() || emoji.size() > kMaxEmojiBytes) return false;
  // Refuses control characters, spaces and DEL. The cast matters where char is signed: 0xF0, the
  // first byte of many emoji, would otherwise be -16 and fall under the 0x20 test.
  return std::none_of(emoji.begin(), emoji.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7f;
  });
}

http::Response react(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const MessageAccess access = require_message(*db, user, message_id_of(request));
  if (access.message.deleted_at) throw http::HttpError(422, t(texts::kDeleted));
  const std::string emoji = string_field(request.json_body(), "emoji");
  if (!plausible_emoji(emoji)) invalid(t, "emoji");
  store::ChatMessageRepository messages(*db);
  auto lock = posting_lock();
  messages.toggle_reaction(access.message.id, user.id, emoji, clock::now_seconds());
  const json record = MessageWriter(*db, ctx.settings.public_url).write(access.message);
  // Carries only the reactions and the ids, not the whole message. The event and the reply share
  // this object.
  const json data = {{"message_id", access.message.id},
                     {"chat_id", access.message.chat_id},
                     {"reactions", record["reactions"]}};
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, access.chat.chat, "chat.message.reaction.updated", data, user.id);
  live.publish();
  return http::Response::json({{"data", data}});
}

http::Response forward(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const MessageAccess source = require_message(*db, user, message_id_of(request));
  if (source.message.deleted_at) throw http::HttpError(422, t(texts::kDeleted));
  const MessageInput input = read_message_input(request, t);
  // The set drops repeated targets, so 5, 5, 9 gives two posts.
  const std::set<std::int64_t> targets(input.chat_ids.begin(), input.chat_ids.end());
  // One unusable target refuses the whole request, as does an empty list.
  if (targets.empty() || targets.contains(-1)) invalid(t, "chat_ids");
  // Access and posting rights are settled for all targets before the first post, so one forbidden
  // conversation stops the request with nothing sent.
  std::vector<ChatAccess> chats;
  for (const std::int64_t id : targets) {
    chats.push_back(require_chat(*db, user, id));
    require_post_rights(chats.back(), user);
  }
  const json original = MessageWriter(*db, ctx.settings.public_url).write(source.message);
  const json from_chat =
      chat_json(source.chat.chat, source.chat.directory, user.id, {}, ctx.settings.public_url);
  // Taken once and stored as text with each forwarded message, so the copies carry the source's
  // author, text and file records as they were at this moment. The files of the source are not
  // stored a second time.
  const json snapshot = {{"message_id", source.message.id},
                         {"chat", {{"id", source.chat.chat.id}, {"name", from_chat["name"]}}},
                         {"author", original["author"]},
                         {"text", original["content"]["text"]},
                         {"medias", original["content"]["medias"]}};
  json sent = json::array();
  for (const auto& target : chats) {
    Post post;
    post.message.chat_id = target.chat.id;
    post.message.user_id = user.id;
    post.message.text = input.text;
    post.message.forwarded_from = snapshot.dump();
    post.message.sent_at = clock::now_seconds();
    // Files attached to the forward itself are saved anew by each post_message call, so every
    // target owns its copies and deleting one message leaves the others' files in place. Mentions
    // in the input are not used here.
    post.files = &input.files;
    // A new object for each target, because post_message publishes the events it was given before
    // it returns.
    LiveEvents live(ctx.broadcaster(), request);
    sent.push_back(post_message(ctx, *db, target, std::move(post), live));
  }
  return http::Response::json(201, {{"data", std::move(sent)}});
}

// Pictures, video and sound play in place; anything else downloads, so that no uploaded page
// or script ever runs on the service's own origin.
// Channel pictures keep the extension of an image type they were checked to have.
std::string picture_type(const std::string& stored_name) {
  // Turns the extension into the second half of an image type: "a.jpg" gives "jpeg", "a.webp"
  // gives "webp", and a name without an extension gives "png".
  const auto dot = stored_name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : stored_name.substr(dot + 1);
  return ext == "jpg" ? "jpeg" : ext.empty() ? "png" : ext;
}

bool shown_inline(const std::string& type) {
  // SVG is an image type that can carry script, so it has to be ruled out before the prefix test
  // would accept it.
  if (type == "image/svg+xml") return false;
  return type.starts_with("image/") || type.starts_with("video/") || type.starts_with("audio/");
}

http::Response download(ServiceContext& ctx, http::Request& request) {
  const std::string name(request.param("name"));
  const store::UploadStore uploads(ctx.settings.data_dir / "uploads");
  const auto path = uploads.locate(name);
  std::optional<store::ChatFile> file;
  if (path) {
    auto db = ctx.database.acquire();
    file = store::ChatMessageRepository(*db).file_by_stored_name(name);
    // A name with no chat file row may still be a channel picture. Those have no stored type or
    // original name, so the type comes from the extension and the stored name is shown as the file
    // name.
    if (!file && store::ChatRepository(*db).is_picture(name))
      file = store::ChatFile{0, 0, name, name, "image/" + picture_type(name), 0};
  }
  // Being on disk is not enough: a file that neither a message nor a channel refers to is answered
  // as not found.
  if (!path || !file) throw http::HttpError::not_found("Arquivo não encontrado.");
  std::ifstream in(*path, std::ios::binary);
  http::Response response;
  response.body.assign(std::istreambuf_iterator<char>(in), {});
  const bool inline_ = shown_inline(file->type);
  response.set_header("Content-Type", inline_ ? file->type : "application/octet-stream");
  // The name is percent-encoded as UTF-8, so accents, quotes and line breaks in it cannot break
  // the header.
  response.set_header("Content-Disposition", std::string(inline_ ? "inline" : "attachment") +
                                                 "; filename*=UTF-8''" +
                                                 http::percent_encode(file->name));
  // Keeps the browser to the declared type; without it, content labelled as something else might
  // be guessed to be a page. The sandbox policy below also stops scripts if the reply is opened as
  // a document.
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Content-Security-Policy", "sandbox");
  // One day of reuse in the user's own browser (24 × 3600 = 86400 seconds), while "private" keeps
  // shared caches from storing the file.
  response.set_header("Cache-Control", "private, max-age=86400");
  return response;
}

}  // namespace

void register_chat_messages(http::Router& router, ServiceContext& ctx) {
  router.get("/api/chats/{chat}/messages", handler(ctx, list_messages));
  router.post("/api/chats/{chat}/messages", handler(ctx, send_message));
  // Upload acceptance is declared apart from the route, here and for forwarding, so the path has
  // to be spelled the same in both calls. Editing has no such line because it reads only JSON.
  router.accept_uploads("POST", "/api/chats/{chat}/messages", signed_in_uploads(ctx.database));
  router.put("/api/chats/messages/{message}", handler(ctx, edit_message));
  router.del("/api/chats/messages/{message}", handler(ctx, delete_message));
  router.post("/api/chats/messages/{message}/reactions", handler(ctx, react));
  router.post("/api/chats/messages/{message}/forward", handler(ctx, forward));
  router.accept_uploads("POST", "/api/chats/messages/{message}/forward",
                        signed_in_uploads(ctx.database));
  router.get("/api/chats/media/{name}", handler(ctx, download));
}

}  // namespace vorn::api
