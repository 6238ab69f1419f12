/*
 * Lists, adds, changes and removes the members of an environment. A handler finds the user, then
 * the environment through `require_environment`, and throws at the first check that fails. The
 * three that write also weigh the member's old and new right, then store the change and send it as
 * live events. Changing and removing run the owner count and the write in one transaction and
 * publish after the commit, so listeners don't hear of a change that was rolled back.
 */
#include "api/environments/environment_members.hpp"

#include "api/environments/environment_access.hpp"
#include "api/environments/environment_events.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/notifications/notify.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::EnvironmentRole;
namespace texts = environment_texts;

[[noreturn]] void invalid(const store::User& user, const char* field) {
  http::ValidationErrors errors;
  errors.add(field, Texts(user)(organisation_texts::kInvalidField, {{"field", field}}));
  // Throws, since an error was just added. The line after it keeps the `[[noreturn]]` promise
  // visible to the compiler, as returning from such a function is undefined behaviour.
  errors.throw_if_any();
  throw std::logic_error("unreachable");
}

// A change of someone's right needs "complete_access"; anything touching the right "owner" (given
// or taken away) needs "owner" itself.
void require_right_to_manage(const EnvironmentAccess& a, const store::User& user,
                             std::optional<EnvironmentRole> current,
                             std::optional<EnvironmentRole> next) {
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  // An empty optional equals no right, so adding passes none as `current` and removing passes none
  // as `next`. For example, "complete_access" is enough to raise someone from "view", but making
  // or demoting an owner with it gives 403.
  if (current == EnvironmentRole::kOwner || next == EnvironmentRole::kOwner)
    require_right(a, EnvironmentRole::kOwner, user);
}

// The member-to-be must belong to the environment's organisation.
void require_enterprise_member(store::Connection& db, const EnvironmentAccess& a,
                               const store::User& user, std::int64_t member_id) {
  // A malformed id is reported as a field error before the database is asked.
  if (member_id <= 0) invalid(user, "user_id");
  if (!store::OrganisationRepository(db).role_of(member_id, a.organisation.enterprise.id))
    throw http::HttpError(422, Texts(user)(texts::kNotEnterpriseMember));
}

// Taking "owner" from the last owner would leave nobody able to hand it on.
void keep_an_owner(store::EnvironmentRepository& repo, const EnvironmentAccess& a,
                   const store::User& user, std::optional<EnvironmentRole> current,
                   std::optional<EnvironmentRole> next) {
  // A removal has no `next`, which also differs from owner and so counts as taking it away. With
  // one owner, 1 <= 1 refuses; with two, one may go; owner to owner skips the count.
  if (current == EnvironmentRole::kOwner && next != EnvironmentRole::kOwner &&
      repo.count_owners(a.environment.id) <= 1)
    throw http::HttpError(422, Texts(user)(texts::kLastOwner));
}

EnvironmentRole role_field(const json& body, const char* name, const store::User& user) {
  const auto role = store::parse_environment_role(string_field(body, name));
  // `invalid` doesn't return, so `role` holds a value when it is dereferenced below.
  if (!role) invalid(user, name);
  return *role;
}

http::Response list(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  // Seeing the environment is enough to read its members; no minimum right is asked for.
  const EnvironmentAccess a =
      require_environment(*db, user, request, find_environment(repo, request.param("environment")));
  json entries = json::array();
  for (const auto& m : repo.members(a.environment.id)) {
    // `id` belongs to the membership and `user_id` to the person. The writing routes work with the
    // person's id.
    entries.push_back({{"id", m.id},
                       {"user_id", m.user.id},
                       {"environment_id", m.environment_id},
                       {"role_environment", std::string(store::environment_role_name(m.role))},
                       {"user", board_user_json(m.user)}});
  }
  return http::Response::json({{"permissions", entries}});
}

http::Response add(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t environment_id = id_field(body, "environment_id");
  if (environment_id <= 0) invalid(user, "environment_id");
  store::EnvironmentRepository repo(*db);
  // The body names the environment by numeric id here, while the routes with a path parameter also
  // accept a uuid.
  const EnvironmentAccess a = require_environment(*db, user, request, repo.by_id(environment_id));
  const std::int64_t member_id = id_field(body, "user_id");
  const EnvironmentRole role = role_field(body, "permission", user);
  require_right_to_manage(a, user, std::nullopt, role);
  require_enterprise_member(*db, a, user, member_id);
  // `set_member` is also what overwrites a right in `change`, so an existing member must be
  // stopped here; otherwise adding would bypass the owner checks made there.
  if (repo.role_of(a.environment.id, member_id))
    throw http::HttpError(422, Texts(user)(texts::kAlreadyMember));
  LiveEvents events(ctx.broadcaster(), request);
  repo.set_member(a.environment.id, member_id, role);
  environment_permission_updated(events, a.environment, member_id, role, user.id);
  events.publish();
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kMemberAdded)}});
}

http::Response change(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  const EnvironmentAccess a =
      require_environment(*db, user, request, find_environment(repo, request.param("environment")));
  const std::int64_t member_id = id_field(body, "user_id");
  const EnvironmentRole role = role_field(body, "role_environment", user);
  require_enterprise_member(*db, a, user, member_id);
  // The old right is needed three times: for the right to manage, for the last-owner rule and for
  // telling a promotion. It is empty for an organisation member who was not yet in the
  // environment; they get their first right here, without a promotion notice.
  const auto current = repo.role_of(a.environment.id, member_id);
  require_right_to_manage(a, user, current, role);
  LiveEvents events(ctx.broadcaster(), request);
  // Opened before the owner count, so the count, the new right and the notification belong
  // together. If `keep_an_owner` throws, nothing is committed.
  store::Transaction tx(*db);
  keep_an_owner(repo, a, user, current, role);
  repo.set_member(a.environment.id, member_id, role);
  // A member raised to a higher right is told who raised them and where.
  if (current && role > *current) {
    // The comparison relies on the rights being declared from lowest to highest. The notice shares
    // `events` with the change itself, so its live part also waits for `publish`.
    notify(*db, events,
           {.user_id = member_id,
            .actor_id = user.id,
            .enterprise_id = a.organisation.enterprise.id,
            .type = "promoted",
            .environment_id = a.environment.id});
  }
  tx.commit();
  environment_permission_updated(events, a.environment, member_id, role, user.id);
  events.publish();
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kRightUpdated)}});
}

// The environment comes from `environment_id` when the body has one, else from the
// `X-Environment-Id` scope header (the client sends only the user's id).
http::Response remove(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  // An id in the body is looked up as a number; the header may hold an id or a uuid.
  const auto named = nullable_id_field(body, "environment_id");
  const EnvironmentAccess a = require_environment(
      *db, user, request,
      named ? repo.by_id(*named) : find_environment(repo, request.header("x-environment-id")));
  // Despite its name, this is the user's id, not the membership `id` that `list` returns.
  const std::int64_t member_id = id_field(body, "id");
  if (member_id <= 0) invalid(user, "id");
  // Checked before the lookup, so a caller without the right gets 403 and can't find out from a
  // 404 who is a member. The later check repeats it with the member's right known, to cover
  // owners.
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  const auto current = repo.role_of(a.environment.id, member_id);
  if (!current) throw http::HttpError(404, Texts(user)(texts::kNotEnvironmentMember));
  require_right_to_manage(a, user, current, std::nullopt);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  keep_an_owner(repo, a, user, current, std::nullopt);
  repo.remove_member(a.environment.id, member_id);
  tx.commit();
  environment_permission_updated(events, a.environment, member_id, std::nullopt, user.id);
  events.publish();
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kMemberRemoved)}});
}

}  // namespace

void register_environment_members(http::Router& router, ServiceContext& ctx) {
  router.get("/api/permission-environment/see-permissions/{environment}", handler(ctx, list));
  router.post("/api/permission-environment", handler(ctx, add));
  // This path leads to `change`, not `add`. The name in braces must match what the handlers ask
  // `request.param` for.
  router.post("/api/environment/{environment}/add-permission-environment", handler(ctx, change));
  router.post("/api/permission-environment/delete", handler(ctx, remove));
}

}  // namespace vorn::api
