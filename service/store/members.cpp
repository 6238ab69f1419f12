#include "store/members.hpp"

namespace vorn::store {

std::vector<OrganisationMember> MemberRepository::of_enterprise(std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT u.id, u.name, u.email, u.profile_photo_path, u.color, m.role "
      "FROM enterprise_members m JOIN users u ON u.id = m.user_id WHERE m.enterprise_id = ? "
      "ORDER BY m.created_at, u.id",
      enterprise_id);
  std::vector<OrganisationMember> list;
  while (q->step()) {
    list.push_back({{q->int64(0), q->text(1), q->text(2), q->optional_text(3), q->optional_text(4)},
                    parse_role(q->text(5)).value_or(Role::kMember)});
  }
  return list;
}

}  // namespace vorn::store
