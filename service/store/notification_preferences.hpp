#pragma once
// Each user's notification preferences per organisation (kept as the client's JSON record) and
// the time of their last summary.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

struct StoredPreferences {
  std::int64_t user_id = 0;
  std::int64_t enterprise_id = 0;
  std::string record;  // JSON text
  std::int64_t updated_at = 0;
};

class NotificationPreferenceRepository {
 public:
  explicit NotificationPreferenceRepository(Connection& connection) : db_(connection) {}

  std::optional<StoredPreferences> find(std::int64_t user_id, std::int64_t enterprise_id);
  void save(std::int64_t user_id, std::int64_t enterprise_id, const std::string& record,
            std::int64_t now);
  // Every stored record of members of live organisations.
  std::vector<StoredPreferences> all_live();

  std::optional<std::int64_t> last_summary(std::int64_t user_id, std::int64_t enterprise_id);
  void set_last_summary(std::int64_t user_id, std::int64_t enterprise_id, std::int64_t at);

 private:
  Connection& db_;
};

}  // namespace vorn::store
