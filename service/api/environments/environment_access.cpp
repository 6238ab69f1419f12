/*
 * Decides whether a caller reaches an environment and with which role, and throws HttpError when
 * they do not. A single environment comes from find_environment and goes through
 * require_environment, whose result require_right then measures against a minimum; a list starts
 * at require_scope_organisation and goes through visible_environments. Both paths ask may_see, so
 * a single lookup and a list agree on what is visible.
 */
#include "api/environments/environment_access.hpp"

#include <algorithm>

#include "api/environments/environment_texts.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"

namespace vorn::api {

namespace texts = environment_texts;

bool may_see(const store::Environment& e, store::Role role,
             std::optional<store::EnvironmentRole> membership) {
  // Being added counts at whatever level, so even a kView membership opens a private environment.
  // A plain member without one sees only a public environment whose only_member is off.
  if (role != store::Role::kMember || membership) return true;
  return !e.is_private() && !e.only_member;
}

std::optional<store::Environment> find_environment(store::EnvironmentRepository& repo,
                                                   std::string_view id_or_uuid) {
  // The uuid form is tried first; other text must parse to a positive id, so zero or less ends as
  // nothing without a query.
  if (is_uuid_text(id_or_uuid)) return repo.by_uuid(std::string(id_or_uuid));
  const std::int64_t id = parse_id(id_or_uuid);
  return id > 0 ? repo.by_id(id) : std::nullopt;
}

EnvironmentAccess require_environment(store::Connection& db, const store::User& user,
                                      const http::Request& request,
                                      std::optional<store::Environment> environment) {
  const Texts t(user);
  // Built once so that each early exit throws the same 404, which does not tell an outsider
  // whether the environment exists.
  const http::HttpError not_found(404, t(texts::kNotFound));
  if (!environment || environment->deleted_at) throw not_found;
  store::OrganisationRepository organisations(db);
  const auto enterprise = organisations.by_id(environment->enterprise_id);
  if (!enterprise || enterprise->deleted_at) throw not_found;
  const std::string scope(request.header("x-enterprise-id"));
  // A header that is not a uuid is ignored here, so such a request is limited only by the caller's
  // own memberships.
  if (is_uuid_text(scope) && scope != enterprise->uuid) throw not_found;
  const auto role = organisations.role_of(user.id, enterprise->id);
  if (!role) throw not_found;
  // `environment` is moved from here; the lines below must read access.environment instead.
  EnvironmentAccess access{{*enterprise, effective_role(*enterprise, *role, user.id)},
                           std::move(*environment),
                           std::nullopt};
  access.membership = store::EnvironmentRepository(db).role_of(access.environment.id, user.id);
  // By now the caller is known to belong to the organisation, hence 403 and no longer 404.
  if (!may_see(access.environment, access.organisation.role, access.membership))
    throw http::HttpError(403, t(texts::kForbidden));
  return access;
}

void require_right(const EnvironmentAccess& access, store::EnvironmentRole minimum,
                   const store::User& user) {
  // Without a membership the right counts as kView, so a minimum of kView passes whoever got
  // through require_environment. The check relies on EnvironmentRole values rising with the right
  // they give.
  if (!access.has_at_least(minimum)) throw http::HttpError(403, Texts(user)(texts::kRightTooLow));
}

void require_organisation_admin(const Access& access, const store::User& user) {
  if (access.role == store::Role::kMember)
    throw http::HttpError(403, Texts(user)(texts::kManagersOnly));
}

Access require_scope_organisation(store::Connection& db, const store::User& user,
                                  const http::Request& request,
                                  std::optional<std::int64_t> enterprise_id) {
  store::OrganisationRepository repo(db);
  // A given id decides alone: an unusable one is answered as a validation error and does not fall
  // through to the header.
  if (enterprise_id) {
    if (*enterprise_id <= 0) {
      http::ValidationErrors errors;
      errors.add("enterprise_id",
                 Texts(user)(organisation_texts::kInvalidField, {{"field", "enterprise_id"}}));
      errors.throw_if_any();
    }
    return require_membership(repo, user, repo.by_id(*enterprise_id));
  }
  const std::string scope(request.header("x-enterprise-id"));
  // Unlike in require_environment, any non-empty header is taken as the wanted organisation,
  // whatever its form.
  if (!scope.empty()) return require_membership_by_uuid(repo, user, scope);
  return require_membership_by_uuid(repo, user, user.last_enterprise_uuid.value_or(""));
}

bool VisibleEnvironments::sees_columns_whole(std::int64_t environment_id) const {
  if (admin) return true;
  const auto it = memberships.find(environment_id);
  // A member who was not added gets false even where the environment itself is public.
  return it != memberships.end() && it->second >= store::EnvironmentRole::kCompleteAccess;
}

std::set<std::int64_t> VisibleEnvironments::ids() const {
  std::set<std::int64_t> found;
  for (const auto& e : list) found.insert(e.id);
  return found;
}

std::set<std::int64_t> VisibleEnvironments::ids_with_columns_whole() const {
  std::set<std::int64_t> found;
  for (const auto& e : list)
    if (sees_columns_whole(e.id)) found.insert(e.id);
  return found;
}

// The admin flag does not show in the result: a manager who was not added gets kView here. Code
// that filters by right must test `admin` as well, as by_permission does.
EnvironmentView VisibleEnvironments::view_of(const store::Environment& e) const {
  EnvironmentView view;
  const auto it = memberships.find(e.id);
  view.role = it != memberships.end() ? it->second : store::EnvironmentRole::kView;
  view.is_favorite = std::find(favorites.begin(), favorites.end(), e.id) != favorites.end();
  return view;
}

VisibleEnvironments visible_environments(store::Connection& db, const store::User& user,
                                         const Access& organisation,
                                         const std::string& name_contains) {
  store::EnvironmentRepository repo(db);
  VisibleEnvironments visible;
  visible.admin = organisation.role != store::Role::kMember;
  // Rights and favourites are loaded once for the whole organisation, so the loop below needs no
  // query per environment.
  visible.memberships = repo.roles_of_user(organisation.enterprise.id, user.id);
  visible.favorites = repo.favorites(organisation.enterprise.id, user.id);
  for (auto& e : repo.of_enterprise(organisation.enterprise.id, name_contains)) {
    const auto it = visible.memberships.find(e.id);
    const std::optional<store::EnvironmentRole> membership =
        it != visible.memberships.end() ? std::optional(it->second) : std::nullopt;
    // The element can be moved out because the list returned by the repository is not used again.
    if (may_see(e, organisation.role, membership)) visible.list.push_back(std::move(e));
  }
  return visible;
}

}  // namespace vorn::api
