/*
 * Decides role changes and removals from the given case alone, without touching the database, so
 * the owner count passed in must be current. The first matching check wins, which fixes the reason
 * reported when several apply.
 */
#include "api/members/member_rules.hpp"

namespace vorn::api {

using store::Role;

MemberRefusal role_change_refusal(const MemberChangeCase& c, Role wanted) {
  if (c.caller != Role::kOwner) return MemberRefusal::kOwnersOnly;
  if (c.self) return MemberRefusal::kOwnRole;
  // Setting an owner to owner again passes even when owners is 1.
  if (c.target == Role::kOwner && wanted != Role::kOwner && c.owners <= 1)
    return MemberRefusal::kLastOwner;
  return MemberRefusal::kNone;
}

MemberRefusal removal_refusal(const MemberChangeCase& c) {
  if (!c.self) {
    if (c.caller == Role::kMember) return MemberRefusal::kManagersOnly;
    if (c.caller == Role::kManager && c.target == Role::kOwner)
      return MemberRefusal::kOwnerAboveYou;
  }
  if (c.target == Role::kOwner && c.owners <= 1) return MemberRefusal::kLastOwner;
  return MemberRefusal::kNone;
}

}  // namespace vorn::api
