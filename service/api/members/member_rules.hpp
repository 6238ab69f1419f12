#pragma once
// Who may change whose place in an organisation. Owners change roles (never their own); owners
// and managers remove others, managers only below owner; anyone may leave; and an organisation
// always keeps an owner, so its last one is neither demoted, removed nor let go.
#include "store/organisations.hpp"

namespace vorn::api {

enum class MemberRefusal {
  kNone,
  kOwnersOnly,     // a role change by someone who is not an owner
  kOwnRole,        // an owner changing their own role
  kManagersOnly,   // a removal by a member
  kOwnerAboveYou,  // a manager removing an owner
  kLastOwner,      // the organisation would be left without an owner
};

struct MemberChangeCase {
  store::Role caller;
  bool self = false;  // the caller acts on their own membership
  store::Role target;
  int owners = 1;  // owners of the organisation now
};

MemberRefusal role_change_refusal(const MemberChangeCase& c, store::Role wanted);
MemberRefusal removal_refusal(const MemberChangeCase& c);

}  // namespace vorn::api
