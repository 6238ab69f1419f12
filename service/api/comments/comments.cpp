// Comments of a card. Whoever sees the card reads them; writing needs at least "comment" in one
// of the card's environments; only the author edits or deletes a comment. Each change writes the
// card's history and announces "comment.created", "comment.updated" or "comment.deleted" with
// `actor_id` on the channel of every environment the card shows in. Mentioned members who may
// see the card are notified.
#include "api/comments/comments.hpp"

#include <set>

#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/comments/comment_input.hpp"
#include "api/comments/comment_texts.hpp"
#include "api/notifications/card_notices.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/uploads/stored_uploads.hpp"
#include "api/work/card_history.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/comments.hpp"
#include "store/organisations.hpp"
#include "store/upload_files.hpp"
#include "store/users.hpp"

// Records are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = comment_texts;

// Counted in bytes and without the ellipsis that excerpt adds.
constexpr std::size_t kHistoryExcerpt = 500;

std::int64_t comment_id_of(const http::Request& request) { return parse_id(request.param("id")); }

// Always throws, since it adds an error first, so the callers need no return after it. Values fill
// the placeholders of the phrase and may be left out.
void invalid(const Texts& t, const std::string& field, const Phrase& phrase,
             std::initializer_list<std::pair<std::string_view, std::string_view>> values = {}) {
  http::ValidationErrors errors;
  errors.add(field, t(phrase, values));
  errors.throw_if_any();
}

// A private owner passes without any environment. Otherwise one environment with the right is
// enough, and an empty list gives false.
bool may_comment(const CardAccess& access) {
  if (access.private_owner) return true;
  for (const auto& e : access.environments)
    if (e.has_at_least(store::EnvironmentRole::kComment)) return true;
  return false;
}

// Whether the member may see the card (mentions of anyone else notify nobody).
bool may_see(store::Connection& db, std::int64_t user_id, std::int64_t card_id) {
  const auto user = store::UserRepository(db).by_id(user_id);
  if (!user) return false;
  try {
    // require_card reports a refusal by throwing, which is turned into false here. The request is
    // an empty one, so nothing from the author's own request plays a part in the check. Errors
    // other than HttpError still go up and abort the change.
    require_card(db, *user, http::Request{}, card_id);
    return true;
  } catch (const http::HttpError&) {
    return false;
  }
}

// The comment as the client receives it, its stored files addressed on this service.
json comment_reply(ServiceContext& ctx, const store::Comment& comment) {
  json record = comment_json(comment);
  for (auto& a : record["attachments"]) {
    const std::string url = a.value("url", "");
    // Only a path starting with "/" gets the public address in front; a full URL or a missing one
    // stays as it is.
    if (url.starts_with("/")) a["url"] = ctx.settings.public_url + url;
  }
  return record;
}

// Used to read a comment back after its writes, on the same connection, so the rows of the open
// transaction are included.
store::Comment load(store::Connection& db, std::int64_t id) {
  return store::required(store::CommentRepository(db).by_id(id), "the comment");
}

// Cuts without splitting a UTF-8 character. Bytes of the form 10xxxxxx continue a character, so
// the end moves back until the first byte left out starts one. With "é" at bytes 499 and 500, byte
// 500 is a continuation, end becomes 499 and the whole letter is dropped. Reading text[end] is in
// range because the text is longer than the limit at this point.
std::string excerpt(const std::string& text) {
  if (text.size() <= kHistoryExcerpt) return text;
  std::size_t end = kHistoryExcerpt;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "…";
}

// The mentions of a comment as stored: members of the organisation (422 for anyone else),
// each once.
std::vector<store::CommentMention> checked_mentions(store::Connection& db, const Texts& t,
                                                    const std::vector<MentionInput>& given,
                                                    std::int64_t enterprise_id) {
  store::OrganisationRepository organisations(db);
  std::vector<store::CommentMention> mentions;
  std::set<std::int64_t> seen;
  for (const auto& m : given) {
    // Membership is checked before duplicates are skipped, and the first outsider ends the
    // request. "All" has no id to check.
    if (m.user_id && !organisations.is_member(*m.user_id, enterprise_id))
      invalid(t, "mentions", texts::kMentionOutsider);
    // 0 stands for "all" in the set; it cannot clash with a member because parse_mention refuses
    // ids of 0 or less. The entries 7, all, 7, all therefore leave two mentions, and the first
    // name given for 7 is the one kept.
    if (!seen.insert(m.user_id.value_or(0)).second) continue;
    std::string name = trimmed(m.name);
    // A bare user id comes without a name, so the stored one is looked up. "All" may keep an empty
    // name.
    if (name.empty() && m.user_id) {
      const auto user = store::UserRepository(db).by_id(*m.user_id);
      if (user) name = user->name;
    }
    mentions.push_back({m.user_id, name});
  }
  return mentions;
}

// The members to tell: those named (everyone for "all") who may see the card.
std::vector<std::int64_t> mentioned_readers(store::Connection& db, const store::Card& card,
                                            const std::vector<store::CommentMention>& mentions) {
  // The set merges people who are both named and covered by "all", so each is returned once. "All"
  // is expanded to the organisation's members at this moment, not when the mention is shown later.
  std::set<std::int64_t> ids;
  for (const auto& m : mentions) {
    if (m.user_id) {
      ids.insert(*m.user_id);
    } else {
      for (const auto id : store::OrganisationRepository(db).member_ids(card.enterprise_id))
        ids.insert(id);
    }
  }
  std::vector<std::int64_t> readers;
  // Costs a user lookup and a card check for each person, so "all" in a large organisation means
  // many queries inside the caller's open transaction.
  for (const auto id : ids)
    if (may_see(db, id, card.id)) readers.push_back(id);
  return readers;
}

// 0 when the card shows in no environment, which can happen on a write because may_comment lets a
// private owner through without one.
std::int64_t first_environment(const CardAccess& access) {
  return access.environments.empty() ? 0 : access.environments.front().environment.id;
}

// Mentioned readers, and (through the notifications) the card's responsibles on a new comment.
void tell_mentioned(store::Connection& db, LiveEvents& events, const CardAccess& access,
                    std::int64_t author_id, const std::vector<store::CommentMention>& mentions,
                    bool new_comment) {
  // A new comment goes on even without mentions, as the responsibles must still hear of it. An
  // edit that adds no mention tells nobody.
  if (mentions.empty() && !new_comment) return;
  notify_card_mentions(db, events, access.enterprise_id(), access.card.id,
                       first_environment(access), author_id,
                       mentioned_readers(db, access.card, mentions), MentionPlace::kComment);
}

// Writes the attachments (inside the caller's transaction).
void attach(store::Connection& db, PendingUploads& uploads, std::int64_t comment_id,
            const CardAccess& access, std::int64_t user_id,
            const std::vector<http::FormPart>& files) {
  store::CommentRepository comments(db);
  for (const auto& part : files) {
    // The file is stored first because the attachment row needs its generated name and its id.
    const store::UploadFile file =
        uploads.store(db, part, {access.enterprise_id(), user_id, access.card.id, std::nullopt});
    comments.add_attachment(
        comment_id, {0, upload_path(file.stored_name), file.original_name, file.content_type,
                     upload_kind(file.content_type), file.size, file.id});
  }
}

// Run over all files before the transaction starts, so one refused file stops the request before
// any of them is stored.
void check_files(const std::vector<http::FormPart>& files, const Texts& t) {
  for (const auto& part : files) check_upload(part, t);
}

// GET /comments/{userId}/{cardId}/{enterpriseId}: the card's comments, oldest first.
http::Response list(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The first segment is the reader (it shares its place with the comment id of other routes).
  if (parse_id(request.param("id")) != user.id) throw http::HttpError(403, t(texts::kOtherUser));
  const CardAccess access = require_card(*db, user, request, parse_id(request.param("card")));
  // The enterprise in the path must be the card's own, even though the card alone already decides
  // which comments are listed.
  if (parse_id(request.param("enterprise")) != access.enterprise_id()) card_not_found(user);
  json comments = json::array();
  for (const auto& c : store::CommentRepository(*db).of_card(access.card.id))
    comments.push_back(comment_reply(ctx, c));
  return http::Response::json({{"comments", std::move(comments)}});
}

// POST /comments: `comment`, `card_id`, `attachments[]`, `mentions[]` (`enterprise_id`, when
// sent, is the card's; the author is the caller whatever `user_id` and `name_user` say).
http::Response create(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The body is read before access is checked because the card id is inside it.
  const CommentInput input = read_comment_input(request, t);
  const CardAccess access = require_card(*db, user, request, input.card_id);
  if (input.enterprise_id && *input.enterprise_id != access.enterprise_id()) card_not_found(user);
  if (!may_comment(access)) throw http::HttpError(403, t(texts::kRightTooLow));
  const std::string text = input.text.value_or("");
  // Trimming serves just this test: a text of blanks counts as empty, but an accepted text is
  // stored with its blanks. Files alone are enough for a comment.
  if (trimmed(text).empty() && input.files.empty()) invalid(t, "comment", texts::kEmpty);
  check_files(input.files, t);
  // The last check that can refuse the input. Everything that answers 422 for the text, files or
  // mentions comes before the first write.
  const auto mentions = checked_mentions(*db, t, input.mentions, access.enterprise_id());

  // Declared before the transaction on purpose: locals are destroyed in reverse order, so when
  // something throws, the transaction ends first and the pending uploads and events go after it.
  PendingUploads uploads(ctx);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  store::CommentRepository comments(*db);
  const std::int64_t id = comments.create(access.card.id, access.enterprise_id(), user.id, text);
  attach(*db, uploads, id, access, user.id, input.files);
  comments.set_mentions(id, mentions);
  // Written in the same transaction as the comment, so neither is saved without the other. A
  // comment made of files alone gives an empty excerpt.
  append_history(*db, events,
                 {.card_id = access.card.id,
                  .user_id = user.id,
                  .type = "add",
                  .field = "comment",
                  .new_value = excerpt(text),
                  .params = json{{"related_id", id}}.dump()});
  // Read back after the attachments and mentions are written, so the event and the reply carry the
  // complete comment.
  const json record = comment_reply(ctx, load(*db, id));
  card_event(*db, events, access.card, "comment.created",
             {{"card_id", access.card.id}, {"comment", record}}, user.id);
  tell_mentioned(*db, events, access, user.id, mentions, true);
  // keep() and publish() must stay behind the commit. A throw before it reaches neither, so
  // clients are not told of a comment that was rolled back.
  tx.commit();
  uploads.keep();
  events.publish();
  return http::Response::json(201, {{"comment", record}, {"message", t(texts::kCreated)}});
}

// The comment as its author may change it: 404 when the card is out of sight, 403 for anyone
// but the author.
struct OwnComment {
  // The caller's access to the comment's card, handed on so that the handlers need not check the
  // card twice.
  CardAccess access;
  // The comment as it was before the change. update compares against its attachments and mentions,
  // and remove still takes the history text from it once the row is gone.
  store::Comment comment;
};

OwnComment require_own_comment(store::Connection& db, const store::User& user,
                               const http::Request& request, const Texts& t) {
  auto comment = store::CommentRepository(db).by_id(comment_id_of(request));
  if (!comment) throw http::HttpError(404, t(texts::kNotFound));
  // Visibility of the card is settled before authorship, so someone who cannot see the card does
  // not learn from the reply who wrote the comment.
  CardAccess access = require_card(db, user, request, comment->card_id);
  // A comment without a user has no author to match, so nobody can edit or delete it through these
  // routes.
  if (!comment->user || comment->user->id != user.id)
    throw http::HttpError(403, t(texts::kNotAuthor));
  return {std::move(access), std::move(*comment)};
}

// POST /comments/{id}?_method=PUT (and PUT /comments/{id}): `comment`, new `attachments[]`,
// `delete_attachments[]` (ids of this comment's attachments) and `mentions[]`, which replace the
// comment's mentions.
http::Response update(ServiceContext& ctx, http::Request& request) {
  // PUT arrives here directly and skips this test; a POST must name the method in the query, in
  // one of these exact spellings. It runs before the user is known, which is why the message is
  // fixed and not taken from Texts.
  if (request.method == "POST") {
    const auto method = request.query_value("_method");
    if (!method || (*method != "PUT" && *method != "put" && *method != "PATCH"))
      throw http::HttpError(405, "Método não permitido.");
  }
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CommentInput input = read_comment_input(request, t);
  const OwnComment own = require_own_comment(*db, user, request, t);
  if (!may_comment(own.access)) throw http::HttpError(403, t(texts::kRightTooLow));
  // A set, so an id sent twice counts as one removal in the sum below.
  std::set<std::int64_t> removed;
  for (const auto id : input.delete_attachments) {
    const bool known = std::any_of(own.comment.attachments.begin(), own.comment.attachments.end(),
                                   [id](const auto& a) { return a.id == id; });
    // Ids are accepted only from this comment's own attachments, so a request cannot delete files
    // of another comment by naming their ids.
    if (!known) invalid(t, "delete_attachments", texts::kUnknownAttachment);
    removed.insert(id);
  }
  // A text that was not sent keeps the old one, while an empty text that was sent replaces it.
  const std::string text = input.text.value_or(own.comment.comment);
  // The total after the edit: 9 stored, 2 removed and 4 new give 11, which is over the limit of 10
  // even though the request itself brought just 4. The subtraction cannot go below zero, since
  // each removed id was found among the attachments.
  const std::size_t kept = own.comment.attachments.size() - removed.size() + input.files.size();
  if (trimmed(text).empty() && kept == 0) invalid(t, "comment", texts::kEmpty);
  if (kept > kMaxCommentFiles)
    invalid(t, "attachments", texts::kTooManyFiles, {{"max", std::to_string(kMaxCommentFiles)}});
  check_files(input.files, t);
  const auto mentions = checked_mentions(*db, t, input.mentions, own.access.enterprise_id());
  std::vector<store::CommentMention> added;
  for (const auto& m : mentions) {
    // Two absent user ids compare equal, so an "all" that was already there is not new. If the old
    // mentions were 7 and the new ones are 7 and "all", only "all" is added, and member 7 is then
    // told again as part of everyone.
    const bool before = std::any_of(own.comment.mentions.begin(), own.comment.mentions.end(),
                                    [&m](const auto& old) { return old.user_id == m.user_id; });
    if (!before) added.push_back(m);
  }

  PendingUploads uploads(ctx);
  LiveEvents events(ctx.broadcaster(), request);
  // Collects the stored names of deleted files, because their rows are gone by the time the files
  // themselves are removed.
  std::vector<std::string> gone;
  store::Transaction tx(*db);
  store::CommentRepository comments(*db);
  store::UploadFileRepository files(*db);
  comments.set_text(own.comment.id, text);
  for (const auto& a : own.comment.attachments) {
    if (!removed.contains(a.id)) continue;
    comments.remove_attachment(own.comment.id, a.id);
    // An attachment without a stored upload loses its row and has no file to remove.
    if (!a.upload_file_id) continue;
    if (const auto file = files.by_id(*a.upload_file_id)) {
      gone.push_back(file->stored_name);
      files.remove(file->id);
    }
  }
  attach(*db, uploads, own.comment.id, own.access, user.id, input.files);
  // Receives the full new list, whereas the notifications below get just the added ones, so an
  // edit does not tell the same people again.
  comments.set_mentions(own.comment.id, mentions);
  const json record = comment_reply(ctx, load(*db, own.comment.id));
  card_event(*db, events, own.access.card, "comment.updated",
             {{"card_id", own.access.card.id}, {"comment", record}}, user.id);
  tell_mentioned(*db, events, own.access, user.id, added, false);
  // The order matters: files are removed after the commit, since a rollback would bring back rows
  // whose files no longer existed.
  tx.commit();
  uploads.keep();
  remove_uploads(ctx, gone);
  events.publish();
  return http::Response::json({{"comment", record}, {"message", t(texts::kUpdated)}});
}

// DELETE /comments/{id}: the comment, its attachments and their files.
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const OwnComment own = require_own_comment(*db, user, request, t);
  LiveEvents events(ctx.broadcaster(), request);
  std::vector<std::string> gone;
  store::Transaction tx(*db);
  store::UploadFileRepository files(*db);
  // Works from the attachments loaded before the transaction and removes the upload rows one by
  // one; the names are kept for remove_uploads.
  for (const auto& a : own.comment.attachments) {
    if (!a.upload_file_id) continue;
    if (const auto file = files.by_id(*a.upload_file_id)) {
      gone.push_back(file->stored_name);
      files.remove(file->id);
    }
  }
  store::CommentRepository(*db).remove(own.comment.id);
  // The old text goes into the history as an excerpt, cut at the same length as on creation.
  append_history(*db, events,
                 {.card_id = own.access.card.id,
                  .user_id = user.id,
                  .type = "remove",
                  .field = "comment",
                  .old_value = excerpt(own.comment.comment),
                  .params = json{{"related_id", own.comment.id}}.dump()});
  // Carries the id alone, as there is no comment left to send.
  card_event(*db, events, own.access.card, "comment.deleted",
             {{"card_id", own.access.card.id}, {"comment_id", own.comment.id}}, user.id);
  // As in update, the files and the announcement wait until the deletion is final.
  tx.commit();
  remove_uploads(ctx, gone);
  events.publish();
  return http::Response::json({{"comment_id", own.comment.id}, {"message", t(texts::kDeleted)}});
}

}  // namespace

// Connects the handlers to their paths. update serves both POST and PUT on the same path and tells
// them apart by the request method. The two POST routes are also registered to accept uploads,
// with signed_in_uploads given the database for that.
void register_comments(http::Router& router, ServiceContext& ctx) {
  router.get("/api/comments/{id}/{card}/{enterprise}", handler(ctx, list));
  router.post("/api/comments", handler(ctx, create));
  router.accept_uploads("POST", "/api/comments", signed_in_uploads(ctx.database));
  router.post("/api/comments/{id}", handler(ctx, update));
  router.accept_uploads("POST", "/api/comments/{id}", signed_in_uploads(ctx.database));
  router.put("/api/comments/{id}", handler(ctx, update));
  router.del("/api/comments/{id}", handler(ctx, remove));
}

}  // namespace vorn::api
