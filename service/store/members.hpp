#pragma once
// The people of an organisation: each member's account as the boards show it, with their role.
#include <cstdint>
#include <vector>

#include "store/database.hpp"
#include "store/organisations.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct OrganisationMember {
  BoardUser user;
  Role role = Role::kMember;  // as stored; the owner of record is decided by the caller
};

class MemberRepository {
 public:
  explicit MemberRepository(Connection& connection) : db_(connection) {}

  // Every member of the organisation, oldest membership first.
  std::vector<OrganisationMember> of_enterprise(std::int64_t enterprise_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
