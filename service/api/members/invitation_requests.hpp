#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Invitations end to end: inviting by e-mail, the organisation's list with resend and revoke,
// the invitee's own list, every way of accepting, and the address a sign-up link was sent to.
void register_invitation_requests(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
