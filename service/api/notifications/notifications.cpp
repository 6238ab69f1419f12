/*
 * Serves the notification requests of the signed-in user: one paged list and the read and archive
 * changes. Each handler takes a connection, requires a user and then narrows the request, either
 * to one owned notification through own_id() or to a scope holding the user's id through
 * scope_of(), before it touches the stored records. The changes answer through done(), with the id
 * or the number of records changed. register_notifications() binds the handlers to their paths and
 * adds the preference routes.
 */
#include "api/notifications/notifications.hpp"

#include "api/notifications/notification_json.hpp"
#include "api/notifications/notification_texts.hpp"
#include "api/notifications/preferences.hpp"
#include "api/organisations/membership.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "store/notifications.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = notification_texts;

constexpr std::int64_t kPerPage = 20;

// The caller's notifications a request covers: those of the organisation named by
// `enterprise_uuid` (query) or the scope header, with the ones of no organisation; without
// either, all of them. A named organisation must be one of the caller's.
store::NotificationScope scope_of(store::Connection& db, const store::User& user,
                                  const http::Request& request) {
  std::string uuid = request.query_value("enterprise_uuid").value_or("");
  // The texts "null" and "undefined" count as no choice and fall back to the header instead of
  // being looked up as a uuid.
  if (uuid.empty() || uuid == "null" || uuid == "undefined") {
    uuid = std::string(request.header("x-enterprise-id"));
  }
  // Even without an organisation the scope carries the user's id, which keeps the bulk changes
  // within the caller's own records.
  if (uuid.empty()) return {user.id, std::nullopt};
  store::OrganisationRepository repo(db);
  return {user.id, require_membership_by_uuid(repo, user, uuid).enterprise.id};
}

http::Response list_notifications(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::string status = request.query_value("status").value_or("");
  store::NotificationShelf shelf = store::NotificationShelf::kAll;
  if (status == "inbox")
    shelf = store::NotificationShelf::kInbox;
  else if (status == "archived")
    shelf = store::NotificationShelf::kArchived;
  else if (!status.empty() && status != "all") {
    // An unknown status is refused rather than read as "all": `status=read` ends here with a 422.
    http::ValidationErrors errors;
    errors.add("status", Texts(user)(texts::kInvalidField, {{"field", "status"}}));
    errors.throw_if_any();
  }
  const auto scope = scope_of(*db, user, request);
  const auto page = http::page_request(request, kPerPage, 100);
  store::NotificationRepository repo(*db);
  json items = json::array();
  for (const auto& n : repo.list(scope, shelf, page.per_page, page.offset())) {
    items.push_back(notification_json(*db, n));
  }
  // The count takes the same scope and shelf as the list, so the totals match the items shown.
  return http::Response::json(
      {{"data", http::page_reply(std::move(items), page, repo.count(scope, shelf))}});
}

// One notification of the caller's, by the path's id; 404 for anyone else's.
std::int64_t own_id(store::Connection& db, const store::User& user, const http::Request& request) {
  // An id that parses to zero or less skips the query and ends in the same 404 as an unknown one.
  const std::int64_t id = parse_id(request.param("id"));
  const auto n = id > 0 ? store::NotificationRepository(db).by_id(id) : std::nullopt;
  // A missing notification and another user's give the same answer, so a caller cannot learn which
  // ids exist.
  if (!n || n->user_id != user.id) throw http::HttpError(404, Texts(user)(texts::kNotFound));
  return id;
}

// `extra` is laid over the message, so a "message" member in it would replace the standard text.
json done(const store::User& user, const json& extra = json::object()) {
  json reply = {{"message", Texts(user)(texts::kDone)}};
  reply.update(extra);
  return reply;
}

http::Response verify(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t id = own_id(*db, user, request);
  // own_id() has already thrown for an id that is not the caller's, so this write is reached with
  // an owned one.
  store::NotificationRepository(*db).set_verified(id, user.id, clock::now_seconds());
  return http::Response::json(done(user, {{"id", id}}));
}

http::Response archive(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t id = own_id(*db, user, request);
  // Archiving and unarchiving are the same call: a time sets the mark, no value clears it.
  store::NotificationRepository(*db).set_archived(id, user.id, clock::now_seconds());
  return http::Response::json(done(user, {{"id", id}}));
}

http::Response unarchive(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t id = own_id(*db, user, request);
  store::NotificationRepository(*db).set_archived(id, user.id, std::nullopt);
  return http::Response::json(done(user, {{"id", id}}));
}

// The bulk changes take no ids; the scope alone decides what they touch, so a request naming an
// organisation also covers the notifications of none.
http::Response verify_all(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto scope = scope_of(*db, user, request);
  const int changed = store::NotificationRepository(*db).verify_all(scope, clock::now_seconds());
  return http::Response::json(done(user, {{"updated", changed}}));
}

http::Response archive_all(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto scope = scope_of(*db, user, request);
  const int changed = store::NotificationRepository(*db).archive_all(scope, clock::now_seconds());
  return http::Response::json(done(user, {{"updated", changed}}));
}

http::Response unarchive_all(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto scope = scope_of(*db, user, request);
  // Needs no time, as it clears the mark instead of setting one.
  const int changed = store::NotificationRepository(*db).unarchive_all(scope);
  return http::Response::json(done(user, {{"updated", changed}}));
}

}  // namespace

void register_notifications(http::Router& router, ServiceContext& ctx) {
  router.get("/api/notifications", handler(ctx, list_notifications));
  // The bulk paths have one segment after "notifications" and the single ones have two, so
  // "verify-all" cannot be taken for an {id}.
  router.post("/api/notifications/verify-all", handler(ctx, verify_all));
  router.post("/api/notifications/archive-all", handler(ctx, archive_all));
  router.post("/api/notifications/unarchive-all", handler(ctx, unarchive_all));
  router.post("/api/notifications/{id}/verify", handler(ctx, verify));
  router.post("/api/notifications/{id}/archive", handler(ctx, archive));
  router.post("/api/notifications/{id}/unarchive", handler(ctx, unarchive));
  register_notification_preferences(router, ctx);
}

}  // namespace vorn::api
