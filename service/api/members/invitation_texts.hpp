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
inline constexpr Phrase kRevoked{"Este convite foi revogado.", "This invitation was revoked."};
inline constexpr Phrase kExpired{"Este convite expirou.", "This invitation has expired."};
inline constexpr Phrase kUsed{"Este convite já foi utilizado.",
                              "This invitation was already used."};
inline constexpr Phrase kOtherAddress{"Este convite foi enviado para outro e-mail.",
                                      "This invitation was sent to another email."};
inline constexpr Phrase kSubject{"Você foi convidado para \"{name}\" no Vorn",
                                 "You were invited to \"{name}\" on Vorn"};
inline constexpr Phrase kBody{
    "Olá,\n\n{sender} convidou você para fazer parte da empresa \"{name}\" no Vorn.\n\n"
    "Aceite o convite em:\n\n{link}\n\nO convite vale até {expires}.\n",
    "Hello,\n\n{sender} invited you to join the company \"{name}\" on Vorn.\n\n"
    "Accept the invitation at:\n\n{link}\n\nThe invitation is valid until {expires}.\n"};

}  // namespace vorn::api::invitation_texts
