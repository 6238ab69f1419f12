#pragma once
// Who may see and change an environment. First the organisation: the caller must belong to the
// environment's organisation (and to the one the scope header names, if any); an outsider gets
// 404 as for an environment that does not exist. Then the environment: the organisation's owner
// and managers see every environment and pass every minimum-right check; members see public
// environments without the only-members rule and those they were added to, with the right they
// were given ("view" where they were not added).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/organisations/membership.hpp"
#include "api/work/work_json.hpp"
#include "http/request.hpp"
#include "store/environments.hpp"

namespace vorn::api {

struct EnvironmentAccess {
  Access organisation;
  store::Environment environment;
  std::optional<store::EnvironmentRole> membership;  // the right the caller was given

  bool organisation_admin() const { return organisation.role != store::Role::kMember; }
  // The caller's right for the record's `user_permission` (at least "view": they can see it).
  store::EnvironmentRole right() const {
    return membership.value_or(store::EnvironmentRole::kView);
  }
  bool has_at_least(store::EnvironmentRole minimum) const {
    return organisation_admin() || right() >= minimum;
  }
};

// Whether a member with `role` in the organisation and `membership` in it sees the environment.
bool may_see(const store::Environment& environment, store::Role role,
             std::optional<store::EnvironmentRole> membership);

// An environment named by numeric id or uuid; nothing for anything else.
std::optional<store::Environment> find_environment(store::EnvironmentRepository& repo,
                                                   std::string_view id_or_uuid);

// The environment the caller may see: 404 when unknown, deleted, outside the scope organisation
// or outside every organisation of the caller; 403 when the caller may not see it.
EnvironmentAccess require_environment(store::Connection& db, const store::User& user,
                                      const http::Request& request,
                                      std::optional<store::Environment> environment);
// 403 unless the caller holds at least `minimum` (organisation owner and managers always do).
void require_right(const EnvironmentAccess& access, store::EnvironmentRole minimum,
                   const store::User& user);
// 403 unless the caller is the organisation's owner or a manager.
void require_organisation_admin(const Access& access, const store::User& user);

// The organisation a request works in: `enterprise_id` of the query or body when given, else the
// scope header (`X-Enterprise-Id`, a uuid), else the user's last organisation. The caller must
// belong to it.
Access require_scope_organisation(store::Connection& db, const store::User& user,
                                  const http::Request& request,
                                  std::optional<std::int64_t> enterprise_id);

// The environments of an organisation the caller sees, with the caller's rights in them.
struct VisibleEnvironments {
  std::vector<store::Environment> list;
  std::map<std::int64_t, store::EnvironmentRole> memberships;
  std::vector<std::int64_t> favorites;
  bool admin = false;

  EnvironmentView view_of(const store::Environment& environment) const;
  // Whether the caller sees the environment's columns that show members only their own cards
  // whole ("complete_access", or the organisation's owner or a manager).
  bool sees_columns_whole(std::int64_t environment_id) const;
  // The ids of `list`, and those of them whose columns the caller sees whole.
  std::set<std::int64_t> ids() const;
  std::set<std::int64_t> ids_with_columns_whole() const;
};
VisibleEnvironments visible_environments(store::Connection& db, const store::User& user,
                                         const Access& organisation,
                                         const std::string& name_contains = {});

}  // namespace vorn::api
