#pragma once
#include "api/context.hpp"
#include "http/response.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Changing the people of an organisation: a member's role, removing a member or leaving, and
// handing a member's cards on to others.
void register_member_changes(http::Router& router, ServiceContext& context);

// POST /responsablecard/moveResponsability/{id} with `"from": "member"`: {id} names a member,
// and every card of the organisation they are responsible for gets the members of `to_users`
// instead, in one transaction (`success` false when there was none). The cards family owns the
// path (without that field it hands one card over) and passes these requests here.
http::Response transfer_member_cards(ServiceContext& ctx, http::Request& request);

}  // namespace vorn::api
