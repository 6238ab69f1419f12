#pragma once
// Sending invitations to an organisation: the record, the mail with its link.
#include <string>

#include "api/context.hpp"
#include "store/invitations.hpp"
#include "store/users.hpp"

namespace vorn::api {

// Creates the invitation for `email` with `role` and mails its link (call inside a transaction).
store::Invitation send_invitation(ServiceContext& ctx, store::Connection& db,
                                  const store::Enterprise& enterprise, const store::User& sender,
                                  const std::string& email, store::Role role);

// Mails the link of an existing invitation again.
void mail_invitation(ServiceContext& ctx, store::Connection& db,
                     const store::Enterprise& enterprise, const std::string& sender_name,
                     const store::Invitation& invitation);

}  // namespace vorn::api
