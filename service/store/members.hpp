#pragma once
// The people of an organisation: each member's account as the boards show it, with their role,
// and what someone leaving gives up.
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

  // Everyone who shares an organisation with the user (the user included), by name.
  std::vector<BoardUser> known_to(std::int64_t user_id);

  // Cards of the organisation (live or in the trash, subtasks included) the user is responsible
  // for, by id.
  std::vector<std::int64_t> responsible_cards(std::int64_t enterprise_id, std::int64_t user_id);
  // Ends the membership and the user's places in the organisation's environments.
  void remove(std::int64_t enterprise_id, std::int64_t user_id);
  // Makes `user_id` the owner of record.
  void set_owner_of_record(std::int64_t enterprise_id, std::int64_t user_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
