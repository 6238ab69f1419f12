/*
 * Turns an organisation record into the JSON object clients receive, writing absent optional
 * values as null and times as ISO 8601 text.
 */
#include "api/organisations/enterprise_json.hpp"

#include "core/time.hpp"

namespace vorn::api {

using nlohmann::json;

json enterprise_json(const store::Enterprise& e, std::optional<store::Role> role, bool is_default) {
  // Computed once because it goes out under two keys, which therefore cannot differ.
  const json photo = e.photo ? json(*e.photo) : json(nullptr);
  json out = {
      {"id", e.id},
      {"uuid", e.uuid},
      {"name", e.name},
      {"description", e.description},
      {"links", e.links},
      {"photo", photo},
      {"profile_photo_path", photo},
      {"color", e.color ? json(*e.color) : json(nullptr)},
      {"color_icon_enterprise", {{"color", e.icon_color}, {"letter", e.icon_letter}}},
      {"user_id", e.user_id},
      {"default", is_default},
      {"is_onboarding_completed", e.onboarding_completed},
      {"created_at", clock::iso8601(e.created_at)},
      {"updated_at", clock::iso8601(e.updated_at)},
      {"deleted_at", e.deleted_at ? json(clock::iso8601(*e.deleted_at)) : json(nullptr)},
  };
  // Without a role the key is left out altogether, not sent as null.
  if (role) out["role"] = std::string(store::role_name(*role));
  return out;
}

}  // namespace vorn::api
