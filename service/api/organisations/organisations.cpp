/*
 * Serves the life of an organisation over HTTP: listing and reading, creation, deletion with a
 * limited time to restore, the preview and the restore itself. Each handler takes a database
 * connection, identifies the signed-in user, checks membership or ownership, and only then reads
 * or writes. Deletion is soft: it stores the hash of a random token and a deadline, and mails the
 * token to the owner of record. The preview and the restore share require_restorable, which
 * accepts just a deleted organisation still within that deadline.
 */
#include "api/organisations/organisations.hpp"
// Every route with an organisation segment right after /api/enterprise/ names it {enterprise}
// (the router wants one name per position): a numeric id or a uuid, as each request says.

#include "api/avatar_color.hpp"
#include "api/live/live_events.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/organisations/membership.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "http/url.hpp"
#include "store/environments.hpp"
#include "store/invitations.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::Role;
namespace texts = organisation_texts;

// Also the limit for links, not only for the name.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxText = 5000;

constexpr std::string_view kInAppRestoreToken = "restore";

// A deleted organisation that its caller owns and can still restore.
store::Enterprise require_restorable(store::OrganisationRepository& repo, const store::User& user,
                                     const std::string& uuid) {
  const Texts t(user);
  auto enterprise = is_uuid_text(uuid) ? repo.by_uuid(uuid) : std::nullopt;
  // A live organisation is as unknown here as a missing one. A record without a deadline counts as
  // expired through value_or(0), and the deadline second itself is already too late: restore_until
  // 1000 is refused at 1000 and accepted at 999.
  if (!enterprise || !enterprise->deleted_at ||
      enterprise->restore_until.value_or(0) <= clock::now_seconds()) {
    throw http::HttpError(404, t(texts::kNotFound));
  }
  // The owner of record passes even if their membership row holds a lower role, but someone with
  // no row at all is refused before that is considered.
  const auto role = repo.stored_role(user.id, enterprise->id);
  if (!role || effective_role(*enterprise, *role, user.id) != Role::kOwner) {
    throw http::HttpError(403, t(texts::kOwnerOnly));
  }
  // Needs the explicit move: `*enterprise` is not a plain local variable, so returning it would
  // otherwise copy the record.
  return std::move(*enterprise);
}

// Writes the link as public address, uuid, then token. The token appears here in clear, since the
// database holds only its hash and could not supply it later.
void mail_restore_link(ServiceContext& ctx, store::Connection& db, const store::User& owner,
                       const store::Enterprise& e, const std::string& token) {
  const std::string link =
      ctx.settings.public_url + "/recover-enterprise/" + e.uuid + "/" + http::percent_encode(token);
  // Built from the owner, not from the caller, because the owner is the one who reads the mail.
  const Texts t(owner);
  // The period is in seconds and the division drops any remainder: 2592000 gives 30 days, 100000
  // gives 1.
  const std::string days = std::to_string(ctx.settings.enterprise_restore_period / (24 * 3600));
  ctx.mail.send(db, {owner.email, t(texts::kRestoreSubject, {{"name", e.name}}),
                     t(texts::kRestoreBody,
                       {{"owner", owner.name}, {"name", e.name}, {"days", days}, {"link", link}})});
}

http::Response read_by_uuid(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const Access a = require_membership_by_uuid(repo, user, std::string(request.param("enterprise")));
  bool is_default = false;
  // The default flag belongs to the membership and Access does not carry it, so it is looked up
  // among the caller's memberships.
  for (const auto& m : repo.of_user(user.id)) {
    if (m.enterprise.id == a.enterprise.id) is_default = m.is_default;
  }
  return http::Response::json({{"enterprise", enterprise_json(a.enterprise, a.role, is_default)}});
}

http::Response list_of_user(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // The id comes from the query string, so a bad one is reported as a field error; access_of_user
  // reads its id from the path and answers 404 instead.
  const std::int64_t asked = parse_id(request.query_value("user_id").value_or(""));
  if (asked <= 0) {
    http::ValidationErrors errors;
    errors.add("user_id", Texts(user)(texts::kInvalidField, {{"field", "user_id"}}));
    // An entry has just been added, so this call ends the request.
    errors.throw_if_any();
  }
  // The id in the request only confirms who is asking; nobody can list another user's
  // organisations with it.
  if (asked != user.id) throw http::HttpError::forbidden();
  json list = json::array();
  for (const auto& m : store::OrganisationRepository(*db).of_user(user.id)) {
    list.push_back(
        enterprise_json(m.enterprise, effective_role(m.enterprise, m.role, user.id), m.is_default));
  }
  return http::Response::json({{"enterprises", list}});
}

// Covers the same memberships as list_of_user, but wraps each organisation in a row that repeats
// its id, the user and the role.
http::Response access_of_user(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t asked = parse_id(request.param("user_id"));
  if (asked <= 0) throw http::HttpError::not_found();
  if (asked != user.id) throw http::HttpError::forbidden();
  json pivot = json::array();
  for (const auto& m : store::OrganisationRepository(*db).of_user(user.id)) {
    const Role role = effective_role(m.enterprise, m.role, user.id);
    pivot.push_back({{"enterprise_id", m.enterprise.id},
                     {"user_id", user.id},
                     {"role", std::string(store::role_name(role))},
                     {"enterprise", enterprise_json(m.enterprise, role, m.is_default)}});
  }
  return http::Response::json({{"enterprise_pivot", pivot}});
}

// Builds four lists in one reply: active, pending and restorable organisations, plus the
// invitations. They share one page request, so moving to page 2 moves all four.
http::Response list_all(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const http::PageRequest page = http::page_request(request, 12, 50);
  // Read once and passed to every query below, so that an entry expiring meanwhile is not counted
  // in a total but missing from its items, or the other way round.
  const std::int64_t now = clock::now_seconds();
  // The items and the total come from two queries that must be given the same user, listing and
  // time, or the page count would not fit the items.
  auto collection = [&](store::Listing listing) {
    json items = json::array();
    for (const auto& m : repo.page_of_user(user.id, listing, page.offset(), page.per_page, now)) {
      items.push_back(enterprise_json(m.enterprise, effective_role(m.enterprise, m.role, user.id)));
    }
    return http::page_reply(std::move(items), page, repo.count_of_user(user.id, listing, now));
  };
  // The invitations addressed to the caller that can still be accepted.
  const auto invitations = store::InvitationRepository(*db).pending_for(user.email, now);
  json invites = json::array();
  // The repository returns every pending invitation, so the page is cut here. With offset 12 and
  // 12 per page it starts at index 12 and stops after 12 entries or at the end of the list; an
  // offset past the end gives an empty page.
  for (std::size_t i = static_cast<std::size_t>(page.offset());
       i < invitations.size() && invites.size() < static_cast<std::size_t>(page.per_page); ++i) {
    if (const auto e = repo.by_id(invitations[i].enterprise_id)) {
      // The role offered stands beside the organisation, not inside it, because the caller does
      // not hold it yet.
      invites.push_back({{"uuid", invitations[i].uuid},
                         {"role", std::string(store::role_name(invitations[i].role))},
                         {"sender_name", invitations[i].sender_name},
                         {"enterprise", enterprise_json(*e)}});
    }
  }
  return http::Response::json(
      {{"data",
        {{"enterprises", collection(store::Listing::kActive)},
         {"enterprises_pending", collection(store::Listing::kPending)},
         {"enterprises_to_restore", collection(store::Listing::kRestorable)},
         {"pending_invites", http::page_reply(std::move(invites), page,
                                              static_cast<std::int64_t>(invitations.size()))}}}});
}

// Creates an organisation owned by the caller. Input problems are gathered and reported together,
// and nothing is written until all the fields have passed.
http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // Trimmed before it is checked, so a name of blanks counts as empty. The description is the one
  // field kept exactly as sent.
  const std::string name = trimmed(string_field(body, "name"));
  const std::string description = string_field(body, "description");
  const std::string links = trimmed(string_field(body, "links"));
  const std::string photo = trimmed(string_field(body, "photo"));
  auto invalid = [&t](std::string_view field) {
    return t(texts::kInvalidField, {{"field", field}});
  };
  http::ValidationErrors errors;
  if (name.empty() || name.size() > kMaxName) errors.add("name", t(texts::kNameRule));
  if (description.size() > kMaxText) errors.add("description", invalid("description"));
  if (links.size() > kMaxName) errors.add("links", invalid("links"));
  if (photo.size() > 2048) errors.add("photo", invalid("photo"));
  // Clients may repeat their own id. Absent, null or read as 0 it is ignored, and any other user's
  // id is refused; in no case does it choose the owner, which is user.id below.
  const auto named_user = body.find("user_id");
  const std::int64_t user_id = id_field(body, "user_id");
  if (named_user != body.end() && !named_user->is_null() && user_id != 0 && user_id != user.id)
    errors.add("user_id", invalid("user_id"));
  errors.throw_if_any();
  const auto flag = body.find("is_new_enterprise");
  // Created in one step outside onboarding it is ready at once; otherwise its set-up is due.
  const bool ready = flag != body.end() && flag->is_boolean() && flag->get<bool>();
  store::Transaction tx(*db);
  store::OrganisationRepository repo(*db);
  // An empty photo is stored as no photo, which clients then see as null, while an empty
  // description or links stays empty text.
  const store::Enterprise e =
      repo.create({name, description, links, photo.empty() ? std::nullopt : std::optional(photo),
                   avatar_color(), user.id, ready});
  tx.commit();
  log::info("organisations: user " + std::to_string(user.id) + " created " + e.uuid);
  return http::Response::json(201, {{"enterprise", enterprise_json(e, Role::kOwner)}});
}

// Soft-deletes an organisation. The order matters: ownership check, then the write and its commit,
// then the live events, and the mail last.
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::OrganisationRepository repo(*db);
  // Takes the numeric id only, unlike routes that also accept a uuid; zero or below is answered as
  // not found.
  const std::int64_t id = parse_id(request.param("enterprise"));
  const Access a = require_membership(repo, user, id > 0 ? repo.by_id(id) : std::nullopt);
  if (a.role != Role::kOwner) throw http::HttpError(403, t(texts::kOwnerOnly));
  // The only copy in clear goes into the mail. The database receives the SHA-256 hash, so restore
  // has to hash what it is given before comparing.
  const std::string token = crypto::random_token(32);
  const std::int64_t now = clock::now_seconds();
  store::Transaction tx(*db);
  // Read in the same transaction as the deletion and ahead of it, so the list holds the members as
  // they were when the organisation went.
  const std::vector<std::int64_t> members = repo.member_ids(a.enterprise.id);
  // The third argument is the last moment to restore: with a period of 2592000 seconds, 30 days
  // from now.
  repo.soft_delete(a.enterprise.id, now, now + ctx.settings.enterprise_restore_period,
                   crypto::sha256_hex(token));
  // Committed before anyone is told, so no window is sent away by a deletion that then fails, and
  // the suggestions below are looked up after it.
  tx.commit();
  // Every member's window leaves it, each towards their own next organisation; the window that
  // deleted it moves on by itself.
  LiveEvents live(ctx.broadcaster(), request);
  // One event per member on that member's own channel, because the suggestion differs between
  // them. The deleted organisation is passed as the one to leave out.
  for (const std::int64_t member : members) {
    live.add(member_channel(a.enterprise.id, member), "enterprise.role.updated",
             {{"is_deleted", true},
              {"enterprise_id", a.enterprise.id},
              {"suggested_enterprise", suggested_enterprise(repo, member, a.enterprise.id)}},
             user.id);
  }
  live.publish();
  // The mail goes to the owner of record, who is the one who may restore.
  auto owner = store::UserRepository(*db).by_id(a.enterprise.user_id);
  mail_restore_link(ctx, *db, owner ? *owner : user, a.enterprise, token);
  log::info("organisations: " + a.enterprise.uuid + " deleted by user " + std::to_string(user.id));
  return http::Response::json({{"success", true}, {"message", t(texts::kDeleted)}});
}

// Shows what a restore would bring back, without changing anything. It passes the same gate as
// restore, so a live or expired organisation gives 404 and a member who is not the owner gets 403.
http::Response restore_preview(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const store::Enterprise e =
      require_restorable(repo, user, request.query_value("uuid").value_or(""));
  // Used to take over the photo, as null if absent, and the formatted times; only four fields go
  // out.
  const json full = enterprise_json(e);
  // What the owner gets back: each live environment with its columns and their card counts.
  json environments = json::array();
  store::PipelineRepository pipelines(*db);
  for (const auto& environment : store::EnvironmentRepository(*db).of_enterprise(e.id)) {
    // Fetched once for the whole environment rather than with one query per column.
    const auto counts = pipelines.card_counts(environment.id);
    json columns = json::array();
    for (const auto& p : pipelines.of_environment(environment.id)) {
      const auto count = counts.find(p.id);
      // A column without an entry in the counts is shown with 0 cards.
      columns.push_back({{"id", p.id},
                         {"name", p.name},
                         {"photo", p.photo ? json(*p.photo) : json(nullptr)},
                         {"color", p.color},
                         {"cards", count != counts.end() ? count->second : 0}});
    }
    environments.push_back({{"id", environment.id},
                            {"name", environment.name},
                            {"photo", environment.photo},
                            {"color", environment.color},
                            {"pipelines", columns}});
  }
  return http::Response::json({{"data",
                                {{"enterprise",
                                  {{"name", e.name},
                                   {"photo", full["photo"]},
                                   {"created_at", full["created_at"]},
                                   {"deleted_at", full["deleted_at"]}}},
                                 {"environment_list", environments}}}});
}

// Brings a deleted organisation back, either with the mailed token or with the in-app word. Both
// ways pass the ownership check first, so holding the link is not enough on its own.
http::Response restore(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::OrganisationRepository repo(*db);
  // Also what makes a second use of a link answer 404: after the first the organisation is live
  // again, and the token is not looked at.
  const store::Enterprise e =
      require_restorable(repo, user, std::string(request.param("enterprise")));
  const std::string token = string_field(body, "token");
  // A missing token arrives here as empty and gets the same field error. The length is limited
  // before anything is hashed.
  if (token.empty() || token.size() > 256) {
    http::ValidationErrors errors;
    errors.add("token", t(texts::kInvalidField, {{"field", "token"}}));
    errors.throw_if_any();
  }
  // The workspace manager's restore button sends the word "restore" instead of the mailed
  // token; require_restorable has already checked that the signed-in caller is the owner.
  const bool from_manager = token == kInAppRestoreToken;
  const std::int64_t now = clock::now_seconds();
  store::Transaction tx(*db);
  // The two repository calls differ in the proof they take: the mailed token is compared by its
  // hash, the in-app route relies on ownership alone. Either returns false when nothing was
  // restored, and the throw then skips the commit.
  if (!(from_manager ? repo.restore_by_owner(e.id, now)
                     : repo.restore(e.id, crypto::sha256_hex(token), now))) {
    throw http::HttpError(422, t(texts::kRestoreInvalid));
  }
  tx.commit();
  log::info("organisations: " + e.uuid + " restored by user " + std::to_string(user.id));
  return http::Response::json({{"success", true}, {"message", t(texts::kRestored)}});
}

}  // namespace

// The GET paths "user" and "restore-preview-info" have one segment after /api/enterprise/, while
// the GET with {enterprise} has two, so neither can be taken for an organisation's name.
void register_organisations(http::Router& router, ServiceContext& ctx) {
  router.get("/api/enterprise/{enterprise}/uuid", handler(ctx, read_by_uuid));
  router.get("/api/enterprise/user", handler(ctx, list_of_user));
  router.get("/api/user/access/enterprise/{user_id}", handler(ctx, access_of_user));
  router.get("/api/users/all-enterprises", handler(ctx, list_all));
  router.post("/api/enterprise", handler(ctx, create));
  router.del("/api/enterprise/{enterprise}", handler(ctx, remove));
  router.get("/api/enterprise/restore-preview-info", handler(ctx, restore_preview));
  router.post("/api/enterprise/{enterprise}/restore-confirmed", handler(ctx, restore));
}

}  // namespace vorn::api
