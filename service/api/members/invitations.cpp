#include "api/members/invitations.hpp"

#include "api/members/invitation_texts.hpp"
#include "core/time.hpp"

namespace vorn::api {

namespace texts = invitation_texts;

void mail_invitation(ServiceContext& ctx, store::Connection& db,
                     const store::Enterprise& enterprise, const std::string& sender_name,
                     const store::Invitation& invitation) {
  // The invited address may have no account yet: its language is not known, so Portuguese.
  const Texts t("pt-BR");
  const std::string link = ctx.settings.public_url + "/invite/" + invitation.uuid;
  ctx.mail.send(db, {invitation.email, t(texts::kSubject, {{"name", enterprise.name}}),
                     t(texts::kBody, {{"sender", sender_name},
                                      {"name", enterprise.name},
                                      {"link", link},
                                      {"expires", clock::iso8601(invitation.expires_at)}})});
}

store::Invitation send_invitation(ServiceContext& ctx, store::Connection& db,
                                  const store::Enterprise& enterprise, const store::User& sender,
                                  const std::string& email, store::Role role) {
  const store::Invitation invitation = store::InvitationRepository(db).create(
      {enterprise.id, email, role, sender.id,
       clock::now_seconds() + ctx.settings.invitation_lifetime});
  mail_invitation(ctx, db, enterprise, sender.name, invitation);
  return invitation;
}

}  // namespace vorn::api
