#pragma once
// Invitations to an organisation: sending one (the record, the mail with its link, the live
// notice and the notification of an invitee who has an account), how the lists show them, and
// using one.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "api/context.hpp"
#include "api/live/live_events.hpp"
#include "api/reply_texts.hpp"
#include "store/invitations.hpp"
#include "store/users.hpp"

namespace vorn::api {

// Creates the invitation for `email` with `role` and mails its link (call inside a transaction).
// Earlier pending invitations of the address to the organisation are superseded ("cancelled").
// An invitee who already has an account is also notified, and told live through `live`.
store::Invitation send_invitation(ServiceContext& ctx, store::Connection& db, LiveEvents& live,
                                  const store::Enterprise& enterprise, const store::User& sender,
                                  const std::string& email, store::Role role);

// Mails the link of an existing invitation again.
void mail_invitation(ServiceContext& ctx, store::Connection& db,
                     const store::Enterprise& enterprise, const std::string& sender_name,
                     const store::Invitation& invitation);

// "pending", "expired", "cancelled", "revoked" or "accepted" at `now`.
std::string invitation_status(const store::Invitation& invitation, std::int64_t now);

// An invitation as the organisation's list shows it: `uuid`, `email`, `status`, `role`,
// `sender_name`, `created_at`, `expires_at`, `can_resend`.
nlohmann::json invitation_json(const store::Invitation& invitation, std::int64_t now);

// An invitation as its invitee sees it: `id`, `uuid`, `invite_uuid`, `enterprise_id`,
// `enterprise_name`, `enterprise` (`id`, `uuid`, `name`, `photo`, `description`, `color`),
// `user` (`name`), `sender_name`, `role`, `created_at`, `expires_at`.
nlohmann::json invite_notice_json(const store::Invitation& invitation,
                                  const store::Enterprise& enterprise);

// Uses the invitation for `user` (inside a transaction): the user joins with the invitation's
// role (one already in keeps theirs) and the organisation becomes their current one. Refused
// with 404 (unknown, or its organisation is gone), 403 (sent to another address) or 422
// (revoked, expired or already used).
store::Enterprise accept_invitation(store::Connection& db, const store::Invitation& invitation,
                                    const store::User& user);

// The reason the invitation cannot be used by the address `email`, as accept_invitation
// refuses it (status and text); nothing when it can.
std::optional<std::pair<int, std::string>> invitation_refusal(store::Connection& db,
                                                              const store::Invitation& invitation,
                                                              const std::string& email,
                                                              const Texts& t);

}  // namespace vorn::api
