#pragma once
// Who may act in an organisation: the checks every family runs before touching its records.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http/request.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

namespace vorn::api {

// The owner of record counts as owner whatever the membership row says.
store::Role effective_role(const store::Enterprise& enterprise, store::Role stored,
                           std::int64_t user_id);

struct Access {
  store::Enterprise enterprise;
  store::Role role;
};

// A live organisation the caller belongs to: 404 when unknown or deleted, 403 for outsiders.
Access require_membership(store::OrganisationRepository& repo, const store::User& user,
                          std::optional<store::Enterprise> enterprise);

// The same check for an organisation named by uuid (anything but a uuid is unknown).
Access require_membership_by_uuid(store::OrganisationRepository& repo, const store::User& user,
                                  const std::string& uuid);

// The same check for an organisation named by a path segment: its numeric id or its uuid.
Access require_membership_named(store::OrganisationRepository& repo, const store::User& user,
                                std::string_view named);

// Where a user lands after losing the organisation `except_id`: their default finished one, as
// the client receives organisations, or null (then onboarding).
nlohmann::json suggested_enterprise(store::OrganisationRepository& repo, std::int64_t user_id,
                                    std::int64_t except_id);

}  // namespace vorn::api
