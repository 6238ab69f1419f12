/*
 * Resolves the organisation a request names and the role its caller holds there. The uuid and
 * path-segment variants only do the lookup and then hand an optional record to require_membership,
 * which alone decides between 404, 403 and access. Callers get back the record together with the
 * effective role, so they need not load either again.
 */
#include "api/organisations/membership.hpp"

#include "api/organisations/enterprise_json.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"

namespace vorn::api {

store::Role effective_role(const store::Enterprise& e, store::Role stored, std::int64_t user_id) {
  return e.user_id == user_id ? store::Role::kOwner : stored;
}

Access require_membership(store::OrganisationRepository& repo, const store::User& user,
                          std::optional<store::Enterprise> enterprise) {
  const Texts t(user);
  // Tested before the role, so a deleted organisation answers 404 even to its own members.
  if (!enterprise || enterprise->deleted_at)
    throw http::HttpError(404, t(organisation_texts::kNotFound));
  const auto role = repo.role_of(user.id, enterprise->id);
  if (!role) throw http::HttpError(403, t(organisation_texts::kForbidden));
  const store::Role effective = effective_role(*enterprise, *role, user.id);
  return {std::move(*enterprise), effective};
}

Access require_membership_by_uuid(store::OrganisationRepository& repo, const store::User& user,
                                  const std::string& uuid) {
  return require_membership(repo, user, is_uuid_text(uuid) ? repo.by_uuid(uuid) : std::nullopt);
}

Access require_membership_named(store::OrganisationRepository& repo, const store::User& user,
                                std::string_view named) {
  if (is_uuid_text(named)) return require_membership_by_uuid(repo, user, std::string(named));
  // Ids of zero or below skip the query and end as 404.
  const std::int64_t id = parse_id(named);
  return require_membership(repo, user, id > 0 ? repo.by_id(id) : std::nullopt);
}

nlohmann::json suggested_enterprise(store::OrganisationRepository& repo, std::int64_t user_id,
                                    std::int64_t except_id) {
  // The first match wins, so the order of of_user decides the suggestion.
  for (const auto& m : repo.of_user(user_id)) {
    if (m.enterprise.id != except_id && m.enterprise.onboarding_completed) {
      return enterprise_json(m.enterprise, m.role, m.is_default);
    }
  }
  return nullptr;
}

}  // namespace vorn::api
