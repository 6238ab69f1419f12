#include "api/members/members.hpp"

#include "api/organisations/membership.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "store/members.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// The organisation the path names, by id or uuid, of which the caller must be a member: 404
// unknown or deleted, 403 outsiders.
Access require_named_organisation(store::Connection& db, const store::User& user,
                                  const http::Request& request) {
  store::OrganisationRepository repo(db);
  return require_membership_named(repo, user, request.param("enterprise"));
}

std::vector<store::OrganisationMember> members_of(store::Connection& db, const Access& org) {
  auto members = store::MemberRepository(db).of_enterprise(org.enterprise.id);
  for (auto& m : members) m.role = effective_role(org.enterprise, m.role, m.user.id);
  return members;
}

// The member list: `users`, each entry `{user: {id, name, email, role, profile_photo_path,
// color_icon_enterprise}}`, oldest membership first.
http::Response all_users(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access org = require_named_organisation(*db, user, request);
  json users = json::array();
  for (const auto& m : members_of(*db, org)) {
    json entry = board_user_json(m.user);
    entry["role"] = store::role_name(m.role);
    users.push_back({{"user", std::move(entry)}});
  }
  return http::Response::json({{"users", std::move(users)}});
}

// The users the mention and member pickers offer: `data`, each `{id, name, email, photo,
// color_icon_enterprise}`.
http::Response enterprise_users(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access org = require_named_organisation(*db, user, request);
  json users = json::array();
  for (const auto& m : members_of(*db, org)) users.push_back(board_user_json(m.user));
  return http::Response::json({{"data", std::move(users)}});
}

}  // namespace

void register_members(http::Router& router, ServiceContext& ctx) {
  router.get("/api/enterprise/all-users/{enterprise}", handler(ctx, all_users));
  router.get("/api/enterprise/{enterprise}/users", handler(ctx, enterprise_users));
}

}  // namespace vorn::api
