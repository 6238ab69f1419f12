/*
 * Holds the chat replies as constants, each a pair of Portuguese and English wording, Portuguese
 * first. The handlers build a Texts object from the signed-in user and call it with one of these
 * phrases, passing a value for each placeholder in braces by its name. A placeholder therefore has
 * to keep the same spelling in both wordings and in the calls that fill it. Limits written out as
 * digits in a phrase are not tied to the constants that enforce them, so both have to change
 * together.
 */
#pragma once
// Reply texts of the chat requests.
#include "api/reply_texts.hpp"

namespace vorn::api::chat_texts {

inline constexpr Phrase kNotFound{"Conversa não encontrada.", "Conversation not found."};
inline constexpr Phrase kMessageNotFound{"Mensagem não encontrada.", "Message not found."};
// {field} receives the request's own key, such as "message_id", "before" or "chat_ids", and is not
// translated.
inline constexpr Phrase kInvalidField{"O campo {field} é inválido.",
                                      "The field {field} is invalid."};
inline constexpr Phrase kEmptyMessage{"Escreva uma mensagem ou anexe um arquivo.",
                                      "Write a message or attach a file."};
// {max} is filled from kMaxMessageBytes, so the reply shows 20000 and follows that constant when
// it changes.
inline constexpr Phrase kTextTooLong{"A mensagem passa de {max} caracteres.",
                                     "The message is longer than {max} characters."};
// Sent with status 413. The 50MB is literal text that has to agree with kMaxChatFileBytes, while
// {name} is the file name the client gave.
inline constexpr Phrase kFileTooLarge{"O arquivo \"{name}\" excede o limite de 50MB.",
                                      "The file \"{name}\" exceeds the 50MB limit."};
inline constexpr Phrase kTooManyFiles{"Envie no máximo {max} arquivos por mensagem.",
                                      "Send at most {max} files per message."};
inline constexpr Phrase kAuthorOnly{"Apenas o autor pode alterar esta mensagem.",
                                    "Only the author can change this message."};
// Answers both late edits and late deletions. The 5 minutes repeat kChangeWindowSeconds by hand.
inline constexpr Phrase kEditWindow{"Não é mais possível editar — passou de 5 minutos.",
                                    "This message can no longer be changed (over 5 minutes)."};
inline constexpr Phrase kDeleted{"Esta mensagem foi apagada.", "This message was deleted."};
inline constexpr Phrase kAdminsOnlyPost{"Apenas admins podem enviar mensagens neste canal.",
                                        "Only admins can post in this channel."};
inline constexpr Phrase kAdminsOnly{"Apenas administradores do canal podem fazer isso.",
                                    "Only channel admins can do this."};
inline constexpr Phrase kChannelsOnly{"Esta ação vale apenas para canais.",
                                      "This applies to channels only."};
inline constexpr Phrase kChannelName{"Informe um nome de 1 a 30 caracteres.",
                                     "Give a name of 1 to 30 characters."};
inline constexpr Phrase kPublicChannelMembers{
    "Canais públicos incluem todos os membros da empresa.",
    "Public channels include every member of the company."};
inline constexpr Phrase kNotOrganisationMember{"O usuário {id} não faz parte desta empresa.",
                                               "User {id} is not part of this company."};
inline constexpr Phrase kNotParticipant{"O usuário não participa deste canal.",
                                        "The user is not in this channel."};
inline constexpr Phrase kOwnerStays{"O dono do canal não pode ser removido nem rebaixado.",
                                    "The channel owner cannot be removed or demoted."};
inline constexpr Phrase kOwnRole{"Você não pode alterar o próprio cargo.",
                                 "You cannot change your own role."};
inline constexpr Phrase kImageOnly{"A imagem do canal deve ser uma imagem de até 5MB.",
                                   "The channel picture must be an image of up to 5MB."};

}  // namespace vorn::api::chat_texts
