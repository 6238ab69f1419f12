/*
 * Holds each reply and mail text as a pair, Portuguese first and English second, from which a
 * Texts object built for a user produces the final string. Words in braces are placeholders that
 * the caller fills by name, so both languages of a phrase need the same ones.
 */
#pragma once
// Reply texts and mails about organisations, shared by the families that check membership.
#include "api/reply_texts.hpp"

namespace vorn::api::organisation_texts {

inline constexpr Phrase kNotFound{"Empresa não encontrada.", "Company not found."};
inline constexpr Phrase kForbidden{"Você não faz parte desta empresa.",
                                   "You are not part of this company."};
inline constexpr Phrase kOwnerOnly{"Apenas o proprietário da empresa pode fazer isso.",
                                   "Only the company owner can do this."};
// The caller passes the request's own key as {field}, for example "user_id".
inline constexpr Phrase kInvalidField{"O campo {field} é inválido.",
                                      "The field {field} is invalid."};
// The limit is written out here, so it has to change together with kMaxName in organisations.cpp.
inline constexpr Phrase kNameRule{"Informe um nome de até 255 caracteres.",
                                  "Give a name of up to 255 characters."};
inline constexpr Phrase kDeleted{"Empresa excluída.", "Company deleted."};
inline constexpr Phrase kRestoreInvalid{"O link de restauração é inválido ou já foi usado.",
                                        "The restore link is invalid or was already used."};
inline constexpr Phrase kRestored{"Empresa restaurada.", "Company restored."};
inline constexpr Phrase kRestoreSubject{"Sua empresa \"{name}\" foi excluída",
                                        "Your company \"{name}\" was deleted"};
// {days} is a whole number worked out from the configured restore period.
inline constexpr Phrase kRestoreBody{
    "Olá {owner},\n\nA empresa \"{name}\" foi excluída. Você pode restaurá-la em até {days} dias "
    "em:\n\n{link}\n",
    "Hello {owner},\n\nThe company \"{name}\" was deleted. You can restore it within {days} days "
    "at:\n\n{link}\n"};

}  // namespace vorn::api::organisation_texts
