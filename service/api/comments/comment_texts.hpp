/*
 * Holds the wording of the replies to comment requests, each as a Portuguese and English pair in
 * that order. The handlers pass a phrase to a Texts object made for the signed-in user, which
 * returns the text to send. A name in braces is a placeholder whose value comes with the call.
 */
#pragma once
// Reply texts of comment requests.
#include "api/reply_texts.hpp"

namespace vorn::api::comment_texts {

inline constexpr Phrase kNotFound{"Comentário não encontrado.", "Comment not found."};
inline constexpr Phrase kEmpty{"Escreva um comentário ou anexe um arquivo.",
                               "Write a comment or attach a file."};
// {max} is filled from kMaxCommentBytes.
inline constexpr Phrase kTooLong{"O comentário passa de {max} caracteres.",
                                 "The comment is longer than {max} characters."};
// Used for the files of one request and, on an edit, for the total the comment would end up with.
inline constexpr Phrase kTooManyFiles{"Um comentário pode ter até {max} anexos.",
                                      "A comment can have up to {max} attachments."};
inline constexpr Phrase kUnknownAttachment{"Anexo não encontrado neste comentário.",
                                           "Attachment not found in this comment."};
inline constexpr Phrase kBadMention{"Menção inválida.", "Invalid mention."};
inline constexpr Phrase kMentionOutsider{"A pessoa mencionada não faz parte da empresa.",
                                         "The person mentioned is not part of the company."};
inline constexpr Phrase kRightTooLow{"Você não tem permissão para comentar nesta tarefa.",
                                     "You do not have permission to comment on this task."};
inline constexpr Phrase kNotAuthor{"Só quem escreveu o comentário pode alterá-lo ou excluí-lo.",
                                   "Only the comment's author can change or delete it."};
// Sent with 403 when the user id in the list path is not the caller's own.
inline constexpr Phrase kOtherUser{"Os comentários são listados para quem está conectado.",
                                   "Comments are listed for the signed-in user."};
inline constexpr Phrase kCreated{"Comentário feito com sucesso!", "Comment posted."};
inline constexpr Phrase kUpdated{"Comentário atualizado com sucesso!", "Comment updated."};
inline constexpr Phrase kDeleted{"Comentário excluído com sucesso!", "Comment deleted."};

}  // namespace vorn::api::comment_texts
