/*
 * Answers a GET request with the caller's role name in the organisation that the `enterprise_id`
 * query value names. The user is resolved first, then the id is checked, and only a positive id
 * reaches the organisation lookup and the membership check that yields the role.
 */
#include "api/permissions/permissions.hpp"

#include "api/organisations/membership.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

http::Response read_role(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // An absent parameter is parsed as empty text, so it shares the path of a malformed id.
  const std::int64_t id = parse_id(request.query_value("enterprise_id").value_or(""));
  if (id <= 0) {
    http::ValidationErrors errors;
    errors.add("enterprise_id",
               Texts(user)(organisation_texts::kInvalidField, {{"field", "enterprise_id"}}));
    errors.throw_if_any();
  }
  store::OrganisationRepository repo(*db);
  const Access a = require_membership(repo, user, repo.by_id(id));
  return http::Response::json({{"role", std::string(store::role_name(a.role))}});
}

}  // namespace

void register_permissions(http::Router& router, ServiceContext& ctx) {
  router.get("/api/auth/permission", handler(ctx, read_role));
}

}  // namespace vorn::api
