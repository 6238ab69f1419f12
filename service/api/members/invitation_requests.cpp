#include "api/members/invitation_requests.hpp"

#include <algorithm>

#include "api/accounts/user_json.hpp"
#include "api/environments/environment_access.hpp"
#include "api/live/live_events.hpp"
#include "api/members/invitation_texts.hpp"
#include "api/members/invitations.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/organisations/membership.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "auth/password.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "store/members.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::Role;
namespace texts = invitation_texts;

constexpr std::size_t kMaxAddresses = 20;

// Owner 0, manager 1, member 2: nobody invites above their own rank.
int rank(Role role) { return role == Role::kOwner ? 0 : role == Role::kManager ? 1 : 2; }

// The addresses of an invitation request: `emails` (a list) when given, else `email`.
std::vector<std::string> addresses_of(const json& body, http::ValidationErrors& errors,
                                      const Texts& t) {
  std::vector<json> given;
  const auto list = body.find("emails");
  const bool as_list = list != body.end() && list->is_array();
  if (as_list) {
    given.assign(list->begin(), list->end());
  } else {
    given.push_back(body.value("email", json()));
  }
  if (given.empty()) errors.add("email", t(texts::kInvalidEmail));
  if (given.size() > kMaxAddresses) errors.add("emails", t(texts::kTooMany));
  std::vector<std::string> emails;
  for (std::size_t i = 0; i < given.size() && i < kMaxAddresses; ++i) {
    const std::string field = as_list ? "emails." + std::to_string(i) : "email";
    const std::string email =
        given[i].is_string() ? auth::normalise_email(given[i].get<std::string>()) : "";
    if (!auth::is_well_formed_email(email)) {
      errors.add(field, t(texts::kInvalidEmail));
    } else if (std::find(emails.begin(), emails.end(), email) == emails.end()) {
      emails.push_back(email);
    }
  }
  return emails;
}

// POST /enterprise/invite-user: `email` (or `emails`, several at once), `enterprise_id`, `role`
// (default "member"). Managers and owners; nothing is sent unless every address can be invited.
http::Response invite_user(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const auto named = body.contains("enterprise_id") && !body["enterprise_id"].is_null()
                         ? std::optional(id_field(body, "enterprise_id"))
                         : std::nullopt;
  const Access a = require_scope_organisation(*db, user, request, named);
  require_organisation_admin(a, user);
  http::ValidationErrors errors;
  const std::vector<std::string> emails = addresses_of(body, errors, t);
  const std::string role_text = trimmed(string_field(body, "role"));
  const auto role = role_text.empty() ? std::optional(Role::kMember) : store::parse_role(role_text);
  if (!role) errors.add("role", t(texts::kInvalidRole));
  errors.throw_if_any();
  if (rank(*role) < rank(a.role)) throw http::HttpError(403, t(texts::kRoleAboveYou));
  store::Transaction tx(*db);
  store::UserRepository users(*db);
  store::OrganisationRepository repo(*db);
  for (std::size_t i = 0; i < emails.size(); ++i) {
    const auto known = users.by_email(emails[i]);
    if (known && repo.is_member(known->id, a.enterprise.id))
      errors.add(body.contains("emails") ? "emails." + std::to_string(i) : "email",
                 t(texts::kAlreadyMember));
  }
  errors.throw_if_any();
  LiveEvents live(ctx.broadcaster(), request);
  const std::int64_t now = clock::now_seconds();
  json sent = json::array();
  for (const std::string& email : emails)
    sent.push_back(
        invitation_json(send_invitation(ctx, *db, live, a.enterprise, user, email, *role), now));
  tx.commit();
  live.publish();
  log::info("invitations: user " + std::to_string(user.id) + " invited " +
            std::to_string(emails.size()) + " to " + a.enterprise.uuid);
  return http::Response::json(
      {{"success", true}, {"message", t(texts::kSent)}, {"invites", std::move(sent)}});
}

// GET /enterprise/invitations/{enterprise}: `invites`, newest first. Managers and owners.
http::Response list_invitations(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const Access a = require_membership_named(repo, user, request.param("enterprise"));
  require_organisation_admin(a, user);
  const std::int64_t now = clock::now_seconds();
  json invites = json::array();
  for (const auto& i : store::InvitationRepository(*db).of_enterprise(a.enterprise.id))
    invites.push_back(invitation_json(i, now));
  return http::Response::json({{"invites", std::move(invites)}});
}

// The invitation of the path, for a manager or owner of its organisation (403 for its other
// members, 404 for anyone else).
struct ManagedInvitation {
  store::Invitation invitation;
  Access access;
};

ManagedInvitation require_managed_invitation(store::Connection& db, const store::User& user,
                                             const http::Request& request) {
  const Texts t(user);
  const auto invitation =
      store::InvitationRepository(db).by_uuid(std::string(request.param("uuid")));
  if (!invitation) throw http::HttpError(404, t(texts::kNotFound));
  store::OrganisationRepository repo(db);
  const auto enterprise = repo.by_id(invitation->enterprise_id);
  const auto role =
      enterprise && !enterprise->deleted_at ? repo.role_of(user.id, enterprise->id) : std::nullopt;
  if (!role) throw http::HttpError(404, t(texts::kNotFound));
  Access access{*enterprise, effective_role(*enterprise, *role, user.id)};
  require_organisation_admin(access, user);
  return {*invitation, std::move(access)};
}

// POST /enterprise/invitation/{uuid}/resend: a pending or expired one gets a fresh period and
// its mail again.
http::Response resend(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::Transaction tx(*db);
  auto [invitation, access] = require_managed_invitation(*db, user, request);
  if (invitation.status != "pending") throw http::HttpError(422, t(texts::kNotResendable));
  invitation.expires_at = clock::now_seconds() + ctx.settings.invitation_lifetime;
  store::InvitationRepository(*db).renew(invitation.id, invitation.expires_at);
  mail_invitation(ctx, *db, access.enterprise, user.name, invitation);
  tx.commit();
  return http::Response::json({{"success", true},
                               {"message", t(texts::kResent)},
                               {"invite", invitation_json(invitation, clock::now_seconds())}});
}

// DELETE /enterprise/invitation/{uuid}/cancel: a pending or expired one is revoked.
http::Response revoke(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const auto managed = require_managed_invitation(*db, user, request);
  if (!store::InvitationRepository(*db).set_status(managed.invitation.id, "revoked"))
    throw http::HttpError(422, t(texts::kNotRevocable));
  return http::Response::json({{"success", true}, {"message", t(texts::kRevokedNow)}});
}

// The `user_id` a request names must be the caller's own (absent: the caller).
void require_own_id(std::optional<std::string> named, const store::User& user) {
  if (named && !named->empty() && parse_id(*named) != user.id) throw http::HttpError::forbidden();
}

// GET /enterprise/invite-notification?user_id=N: `invites` addressed to the caller that can
// still be accepted, newest first.
http::Response my_invitations(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  require_own_id(request.query_value("user_id"), user);
  store::OrganisationRepository repo(*db);
  json invites = json::array();
  for (const auto& i :
       store::InvitationRepository(*db).pending_for(user.email, clock::now_seconds())) {
    if (const auto e = repo.by_id(i.enterprise_id)) invites.push_back(invite_notice_json(i, *e));
  }
  return http::Response::json({{"invites", std::move(invites)}});
}

// The newest invitation to the organisation addressed to the caller that can still be used.
std::optional<store::Invitation> pending_to(store::Connection& db, const store::User& user,
                                            std::int64_t enterprise_id) {
  for (auto& i : store::InvitationRepository(db).pending_for(user.email, clock::now_seconds()))
    if (i.enterprise_id == enterprise_id) return std::move(i);
  return std::nullopt;
}

json accepted_reply(store::Connection& db, const store::Enterprise& enterprise,
                    const store::User& user, const Texts& t) {
  const auto role = store::OrganisationRepository(db).role_of(user.id, enterprise.id);
  const json e = enterprise_json(
      enterprise, role ? std::optional(effective_role(enterprise, *role, user.id)) : std::nullopt);
  return {{"success", true},         {"message", t(texts::kAccepted)},
          {"invite_accepted", true}, {"invited_enterprise", e},
          {"enterprise", e},         {"user", user_json(user)}};
}

// Accepts in one transaction and answers with the organisation joined.
http::Response accept_and_reply(store::Connection& db, const store::Invitation& invitation,
                                const store::User& user) {
  store::Transaction tx(db);
  const store::Enterprise enterprise = accept_invitation(db, invitation, user);
  tx.commit();
  log::info("invitations: user " + std::to_string(user.id) + " joined " + enterprise.uuid);
  return http::Response::json(accepted_reply(db, enterprise, user, Texts(user)));
}

// POST /enterprise/accept-invite: `enterprise_id`, `user_id` (the caller's): the caller's
// invitation to that organisation.
http::Response accept_by_enterprise(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto named_user = body.find("user_id");
  if (named_user != body.end() && !named_user->is_null() && id_field(body, "user_id") != user.id)
    throw http::HttpError::forbidden();
  const auto invitation = pending_to(*db, user, id_field(body, "enterprise_id"));
  if (!invitation) throw http::HttpError(404, Texts(user)(texts::kNotFound));
  return accept_and_reply(*db, *invitation, user);
}

// POST /enterprise/accept-invite-by-uuid/{uuid}: the invitation's uuid (from its link or the
// workspace manager), or the uuid of the organisation invited to (a sign-in that came from an
// invitation). An organisation the caller already belongs to is simply answered.
http::Response accept_by_uuid(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::string uuid(request.param("uuid"));
  if (const auto invitation = store::InvitationRepository(*db).by_uuid(uuid))
    return accept_and_reply(*db, *invitation, user);
  store::OrganisationRepository repo(*db);
  const auto enterprise = is_uuid_text(uuid) ? repo.by_uuid(uuid) : std::nullopt;
  if (!enterprise || enterprise->deleted_at) throw http::HttpError(404, t(texts::kNotFound));
  if (const auto invitation = pending_to(*db, user, enterprise->id))
    return accept_and_reply(*db, *invitation, user);
  if (!repo.is_member(user.id, enterprise->id)) throw http::HttpError(404, t(texts::kNotFound));
  return http::Response::json(accepted_reply(*db, *enterprise, user, t));
}

// POST /users/accept-invite/{uuid}: the `invite` query parameter of a signed-in route.
http::Response accept_from_link(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto invitation =
      store::InvitationRepository(*db).by_uuid(std::string(request.param("uuid")));
  if (!invitation) throw http::HttpError(404, Texts(user)(texts::kNotFound));
  return accept_and_reply(*db, *invitation, user);
}

// GET /enterprise/enjoy-by-mail/{uuid}: the address an invitation that can still be used was
// sent to, for the sign-up page its link opens (no sign-in: the link is the secret).
http::Response invited_address(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const Texts t = Texts::for_request(json::object());
  const auto invitation =
      store::InvitationRepository(*db).by_uuid(std::string(request.param("uuid")));
  if (!invitation || invitation_refusal(*db, *invitation, invitation->email, t))
    throw http::HttpError(404, t(texts::kNotFound));
  return http::Response::json({{"email", invitation->email}});
}

// GET /users: everyone who shares an organisation with the caller (`id`, `name`, `email`, …),
// which the invitation dialog matches typed addresses against.
http::Response known_users(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  json users = json::array();
  for (const auto& u : store::MemberRepository(*db).known_to(user.id))
    users.push_back(board_user_json(u));
  return http::Response::json({{"users", std::move(users)}});
}

}  // namespace

void register_invitation_requests(http::Router& router, ServiceContext& ctx) {
  router.post("/api/enterprise/invite-user", handler(ctx, invite_user));
  router.get("/api/enterprise/invitations/{enterprise}", handler(ctx, list_invitations));
  router.post("/api/enterprise/invitation/{uuid}/resend", handler(ctx, resend));
  router.del("/api/enterprise/invitation/{uuid}/cancel", handler(ctx, revoke));
  router.get("/api/enterprise/invite-notification", handler(ctx, my_invitations));
  router.post("/api/enterprise/accept-invite", handler(ctx, accept_by_enterprise));
  router.post("/api/enterprise/accept-invite-by-uuid/{uuid}", handler(ctx, accept_by_uuid));
  router.post("/api/users/accept-invite/{uuid}", handler(ctx, accept_from_link));
  router.get("/api/enterprise/enjoy-by-mail/{uuid}", handler(ctx, invited_address));
  router.get("/api/users", handler(ctx, known_users));
}

}  // namespace vorn::api
