#pragma once
// Environments (boards) of an organisation, their members and rights, and each user's settings
// in them (favourite, card panel size, switched-on views) plus their field visibility.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct NewEnvironment {
  std::int64_t enterprise_id = 0;
  std::optional<std::int64_t> folder_id;
  std::int64_t user_id = 0;
  std::string name;
  std::string photo;
  std::string color;
  std::string permission = "public";
  bool only_member = false;
};

class EnvironmentRepository {
 public:
  explicit EnvironmentRepository(Connection& connection) : db_(connection) {}

  // Creates it with its creator as "owner" (call inside a transaction).
  Environment create(const NewEnvironment& input);
  // Live and deleted alike.
  std::optional<Environment> by_id(std::int64_t id);
  std::optional<Environment> by_uuid(const std::string& uuid);
  // Live environments of an organisation, oldest first; `name_contains` filters by name.
  std::vector<Environment> of_enterprise(std::int64_t enterprise_id,
                                         const std::string& name_contains = {});
  std::int64_t count_live(std::int64_t enterprise_id);

  void update(std::int64_t id, const std::string& name, const std::string& photo,
              const std::string& color, std::optional<std::int64_t> folder_id);
  void set_look(std::int64_t id, const std::string& color, const std::string& photo);
  void set_privacy(std::int64_t id, const std::string& permission, bool only_member);
  void soft_delete(std::int64_t id, std::int64_t now);

  std::optional<EnvironmentRole> role_of(std::int64_t environment_id, std::int64_t user_id);
  // The user's right in each environment of the organisation where they are a member.
  std::map<std::int64_t, EnvironmentRole> roles_of_user(std::int64_t enterprise_id,
                                                        std::int64_t user_id);
  std::vector<EnvironmentMember> members(std::int64_t environment_id);
  void set_member(std::int64_t environment_id, std::int64_t user_id, EnvironmentRole role);
  bool remove_member(std::int64_t environment_id, std::int64_t user_id);
  std::int64_t count_owners(std::int64_t environment_id);

  std::vector<FieldVisibility> field_visibility(std::int64_t environment_id);
  void set_field_visibility(std::int64_t environment_id, const std::string& field,
                            const std::string& view_option);
  std::vector<ViewPipeline> views(std::int64_t environment_id, std::int64_t user_id);
  void enable_view(std::int64_t environment_id, std::int64_t user_id, int all_view_id);

  bool is_favorite(std::int64_t environment_id, std::int64_t user_id);
  std::vector<std::int64_t> favorites(std::int64_t enterprise_id, std::int64_t user_id);
  void set_favorite(std::int64_t environment_id, std::int64_t user_id, bool favorite);
  std::optional<std::string> card_painel_size(std::int64_t environment_id, std::int64_t user_id);

  // Live top-level cards placed in the environment.
  std::int64_t card_count(const Environment& environment);

 private:
  Connection& db_;
};

}  // namespace vorn::store
