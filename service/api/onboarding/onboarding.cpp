#include "api/onboarding/onboarding.hpp"

#include "api/organisations/membership.hpp"
#include "api/session.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

json onboarding_status(const std::optional<store::Enterprise>& e) {
  const bool done = e && e->onboarding_completed;
  return {{"is_completed", done},
          {"completed", done},
          {"onboarding", {{"stage", done ? "completed" : "update_enterprise"}}},
          {"next_stage", done ? json(nullptr) : json("update_enterprise")},
          {"update_enterprise", done},
          {"invite_member", done},
          {"create_environment", done}};
}

// The status of the `X-Enterprise-Id` organisation; without a scope, of the organisation the
// user last worked in, else of the default one.
http::Response read_status(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const std::string scope(request.header("x-enterprise-id"));
  if (!scope.empty()) {
    return http::Response::json(
        onboarding_status(require_membership_by_uuid(repo, user, scope).enterprise));
  }
  std::optional<store::Enterprise> current;
  const auto list = repo.of_user(user.id);
  for (const auto& m : list) {
    if (user.last_enterprise_uuid && m.enterprise.uuid == *user.last_enterprise_uuid)
      current = m.enterprise;
  }
  if (!current) {
    for (const auto& m : list)
      if (m.is_default) current = m.enterprise;
  }
  return http::Response::json(onboarding_status(current));
}

}  // namespace

void register_onboarding(http::Router& router, ServiceContext& ctx) {
  router.get("/api/onboarding/status", handler(ctx, read_status));
}

}  // namespace vorn::api
