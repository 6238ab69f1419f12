#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Accounts and sessions: sign-up, sign-in, one-time codes, password reset, e-mail verification,
// the user record and the user's language. Also the access rule of the user channel.
void register_accounts(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
