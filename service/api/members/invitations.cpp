/*
 * Creates, mails, displays and redeems invitations to an organisation. Sending cancels older
 * pending records, stores a new one, mails its link and, for an invitee with an account, queues a
 * live event and a notification. Expiry is worked out from the clock on reading, so the lists and
 * the acceptance check go through the same status function. Accepting first runs the refusal
 * check, then claims the record, and only then touches membership. Nothing here opens a
 * transaction or publishes live events: both are left to the caller.
 */
#include "api/members/invitations.hpp"

#include "api/members/invitation_texts.hpp"
#include "api/notifications/notify.hpp"
#include "auth/password.hpp"
#include "core/time.hpp"
#include "http/error.hpp"

// Drafts are written with designated initializers that leave defaulted members out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {

using nlohmann::json;
namespace texts = invitation_texts;

void mail_invitation(ServiceContext& ctx, store::Connection& db,
                     const store::Enterprise& enterprise, const std::string& sender_name,
                     const store::Invitation& invitation) {
  // The invited address may have no account yet: its language is not known, so Portuguese.
  const Texts t("pt-BR");
  // The uuid is the part of the link that identifies the invitation, and public_url must come
  // without a trailing slash, as "/invite/" brings its own.
  const std::string link = ctx.settings.public_url + "/invite/" + invitation.uuid;
  // The expiry is written as an ISO 8601 timestamp, not in a localised date format.
  ctx.mail.send(db, {invitation.email, t(texts::kSubject, {{"name", enterprise.name}}),
                     t(texts::kBody, {{"sender", sender_name},
                                      {"name", enterprise.name},
                                      {"link", link},
                                      {"expires", clock::iso8601(invitation.expires_at)}})});
}

store::Invitation send_invitation(ServiceContext& ctx, store::Connection& db, LiveEvents& live,
                                  const store::Enterprise& enterprise, const store::User& sender,
                                  const std::string& email, store::Role role) {
  store::InvitationRepository repo(db);
  // The stored status is compared here, not the computed one, so an invitation past its expiry but
  // still stored as "pending" is cancelled too.
  for (const auto& earlier : repo.of_enterprise(enterprise.id)) {
    if (earlier.status == "pending" && auth::normalise_email(earlier.email) == email)
      repo.set_status(earlier.id, "cancelled");
  }
  store::Invitation invitation =
      repo.create({enterprise.id, email, role, sender.id,
                   clock::now_seconds() + ctx.settings.invitation_lifetime});
  // Set on the record before the notice is built, because invite_notice_json takes the sender's
  // name from there.
  invitation.sender_name = sender.name;
  mail_invitation(ctx, db, enterprise, sender.name, invitation);
  // An address without an account gets the mail alone, as there is no user channel to reach.
  if (const auto invitee = store::UserRepository(db).by_email(email)) {
    live.add(user_channel(invitee->id), "user.invite.received",
             {{"data", invite_notice_json(invitation, enterprise)}}, sender.id);
    notify(db, live,
           {.user_id = invitee->id,
            .actor_id = sender.id,
            .type = "enterprise_invite",
            .local = enterprise.name,
            .sender_name = sender.name});
  }
  return invitation;
}

// Only a pending invitation can turn "expired"; a revoked or accepted one keeps its status
// whatever its date. The end is exclusive: with expires_at 1000 it is pending at 999 and expired
// at 1000.
std::string invitation_status(const store::Invitation& invitation, std::int64_t now) {
  if (invitation.status == "pending" && invitation.expires_at <= now) return "expired";
  return invitation.status;
}

// can_resend follows the computed status, so an expired invitation may be resent while a revoked,
// cancelled or accepted one may not.
json invitation_json(const store::Invitation& invitation, std::int64_t now) {
  const std::string status = invitation_status(invitation, now);
  return {{"id", invitation.id},
          {"uuid", invitation.uuid},
          {"email", invitation.email},
          {"status", status},
          {"role", std::string(store::role_name(invitation.role))},
          {"sender_name", invitation.sender_name},
          {"created_at", clock::iso8601(invitation.created_at)},
          {"expires_at", clock::iso8601(invitation.expires_at)},
          {"can_resend", status == "pending" || status == "expired"}};
}

// The uuid and the sender's name each appear under two keys, and readers may use either. A photo
// or color that is not set becomes JSON null rather than a left-out key.
json invite_notice_json(const store::Invitation& invitation, const store::Enterprise& enterprise) {
  return {{"id", invitation.id},
          {"uuid", invitation.uuid},
          {"invite_uuid", invitation.uuid},
          {"enterprise_id", enterprise.id},
          {"enterprise_name", enterprise.name},
          {"enterprise",
           {{"id", enterprise.id},
            {"uuid", enterprise.uuid},
            {"name", enterprise.name},
            {"photo", enterprise.photo ? json(*enterprise.photo) : json(nullptr)},
            {"description", enterprise.description},
            {"color", enterprise.color ? json(*enterprise.color) : json(nullptr)}}},
          {"user", {{"name", invitation.sender_name}}},
          {"sender_name", invitation.sender_name},
          {"role", std::string(store::role_name(invitation.role))},
          {"created_at", clock::iso8601(invitation.created_at)},
          {"expires_at", clock::iso8601(invitation.expires_at)}};
}

std::optional<std::pair<int, std::string>> invitation_refusal(store::Connection& db,
                                                              const store::Invitation& invitation,
                                                              const std::string& email,
                                                              const Texts& t) {
  const auto enterprise = store::OrganisationRepository(db).by_id(invitation.enterprise_id);
  // A deleted organisation can still have a row, hence the check of deleted_at; both cases answer
  // as if the invitation did not exist.
  if (!enterprise || enterprise->deleted_at) return std::pair(404, t(texts::kNotFound));
  // Someone else holding the link learns nothing more about it.
  if (auth::normalise_email(invitation.email) != auth::normalise_email(email))
    return std::pair(403, t(texts::kOtherAddress));
  // Reached only by the invited address, so the precise reason may now be given. A pending
  // invitation passes all three tests and is usable.
  const std::string status = invitation_status(invitation, clock::now_seconds());
  if (status == "revoked" || status == "cancelled") return std::pair(422, t(texts::kRevoked));
  if (status == "expired") return std::pair(422, t(texts::kExpired));
  if (status == "accepted") return std::pair(422, t(texts::kUsed));
  return std::nullopt;
}

store::Enterprise accept_invitation(store::Connection& db, const store::Invitation& invitation,
                                    const store::User& user) {
  const Texts t(user);
  // Checked first to give the exact reason; the conditional write below then covers a change made
  // in between.
  if (const auto refusal = invitation_refusal(db, invitation, user.email, t))
    throw http::HttpError(refusal->first, refusal->second);
  // The status moves in one conditional write, so two uses at once cannot both succeed.
  if (!store::InvitationRepository(db).accept(invitation.id, user.id, clock::now_seconds()))
    throw http::HttpError(422, t(texts::kUsed));
  store::OrganisationRepository repo(db);
  // The refusal check has already found this organisation, so an empty result here is an internal
  // error and not a reply to the user.
  const store::Enterprise enterprise =
      store::required(repo.by_id(invitation.enterprise_id), "the invited organisation");
  // set_member would overwrite the role, so an owner who accepts a "member" invitation is left as
  // owner.
  if (!repo.is_member(user.id, enterprise.id))
    repo.set_member(enterprise.id, user.id, invitation.role);
  // The current organisation is stored by id and the last one by uuid.
  repo.set_current_enterprise(user.id, enterprise.id);
  repo.set_last_enterprise(user.id, enterprise.uuid);
  return enterprise;
}

}  // namespace vorn::api
