/*
 * Turns a stored user into the JSON object that clients receive, writing absent optional values as
 * explicit nulls so that the set of keys is the same for each user.
 */
#include "api/accounts/user_json.hpp"

#include "core/time.hpp"

namespace vorn::api {
namespace {
template <typename T>
nlohmann::json nullable(const std::optional<T>& v) {
  // Both branches are wrapped as json because the conditional needs one common type, which a plain
  // value and nullptr lack.
  return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}
}  // namespace

nlohmann::json user_json(const store::User& u) {
  return {
      {"id", u.id},
      {"uuid", u.uuid},
      {"name", u.name},
      {"email", u.email},
      {"email_verified_at",
       u.email_verified_at ? nlohmann::json(clock::iso8601(*u.email_verified_at)) : nullptr},
      {"language", nullable(u.language)},
      {"color", nullable(u.color)},
      {"profile_photo_path", nullable(u.profile_photo_path)},
      {"last_enterprise_uuid", nullable(u.last_enterprise_uuid)},
      {"current_enterprise_uuid", nullptr},
      {"current_enterprise", nullable(u.current_enterprise_id)},
      {"created_at", clock::iso8601(u.created_at)},
      {"updated_at", clock::iso8601(u.updated_at)},
  };
}

}  // namespace vorn::api
