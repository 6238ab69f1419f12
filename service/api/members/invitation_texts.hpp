/*
 * Holds the reply texts and the mail wording about invitations, each a Phrase with Portuguese
 * first and English second. Callers pass a phrase to a Texts object, which yields the wording for
 * its language and fills the placeholders in braces by name. One phrase can serve several
 * outcomes, so a rewording has to fit each place that sends it.
 */
#pragma once
// Reply texts and mails about invitations to an organisation.
#include "api/reply_texts.hpp"

namespace vorn::api::invitation_texts {

inline constexpr Phrase kInvalidEmail{"Informe um e-mail válido.", "Enter a valid email!"};
inline constexpr Phrase kInvalidRole{"Cargo inválido.", "Invalid role."};
inline constexpr Phrase kAlreadyMember{"Este e-mail já faz parte da empresa.",
                                       "This email is already part of the company."};
inline constexpr Phrase kSent{"Convite enviado com sucesso.", "Invitation sent successfully"};
inline constexpr Phrase kNotFound{"Convite não encontrado.", "Invitation not found."};
// Also the reply for an invitation superseded by a newer one, whose status is "cancelled".
inline constexpr Phrase kRevoked{"Este convite foi revogado.", "This invitation was revoked."};
inline constexpr Phrase kExpired{"Este convite expirou.", "This invitation has expired."};
// Sent both for status "accepted" and when another use wins the race to accept.
inline constexpr Phrase kUsed{"Este convite já foi utilizado.",
                              "This invitation was already used."};
inline constexpr Phrase kOtherAddress{"Este convite foi enviado para outro e-mail.",
                                      "This invitation was sent to another email."};
// The limit of 20 is spelled out in both languages, so changing it means editing both.
inline constexpr Phrase kTooMany{"Convide no máximo 20 e-mails de uma vez.",
                                 "Invite at most 20 emails at once."};
inline constexpr Phrase kRoleAboveYou{"Você não pode convidar com um cargo acima do seu.",
                                      "You cannot invite with a role above your own."};
inline constexpr Phrase kResent{"Convite reenviado.", "Invitation sent again."};
inline constexpr Phrase kNotResendable{"Este convite não pode mais ser reenviado.",
                                       "This invitation can no longer be sent again."};
inline constexpr Phrase kRevokedNow{"Convite revogado.", "Invitation revoked."};
inline constexpr Phrase kNotRevocable{"Este convite não está mais pendente.",
                                      "This invitation is no longer pending."};
inline constexpr Phrase kAccepted{"Convite aceito com sucesso!", "Invitation accepted!"};
inline constexpr Phrase kSubject{"Você foi convidado para \"{name}\" no Vorn",
                                 "You were invited to \"{name}\" on Vorn"};
// mail_invitation fills {sender}, {name}, {link} and {expires}; a placeholder renamed here must be
// renamed there too, in both languages.
inline constexpr Phrase kBody{
    "Olá,\n\n{sender} convidou você para fazer parte da empresa \"{name}\" no Vorn.\n\n"
    "Aceite o convite em:\n\n{link}\n\nO convite vale até {expires}.\n",
    "Hello,\n\n{sender} invited you to join the company \"{name}\" on Vorn.\n\n"
    "Accept the invitation at:\n\n{link}\n\nThe invitation is valid until {expires}.\n"};

}  // namespace vorn::api::invitation_texts
