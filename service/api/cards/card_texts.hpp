/*
 * Holds the messages of card requests as Phrase constants, each pairing a Portuguese wording with
 * an English one, in that order. A handler builds a Texts object from the signed-in user and
 * passes it one of these constants to get the text for the reply. Because the constants are
 * inline, every source file that includes them shares one definition.
 */
#pragma once
// Reply texts of card requests.
#include "api/reply_texts.hpp"

namespace vorn::api::card_texts {

inline constexpr Phrase kNotFound{"Tarefa não encontrada.", "Task not found."};
inline constexpr Phrase kRightTooLow{"Você não tem permissão para alterar esta tarefa.",
                                     "You do not have permission to change this task."};
// `{field}` is filled in by the caller: with "to_users" the English text reads "The to_users field
// is invalid." Both wordings must keep the same placeholder name.
inline constexpr Phrase kInvalidField{"O campo {field} é inválido.",
                                      "The {field} field is invalid."};
inline constexpr Phrase kTitleRequired{"Informe um título para a tarefa.",
                                       "Give the task a title."};
inline constexpr Phrase kTitleBlank{"O título não pode conter apenas espaços.",
                                    "The title cannot be only spaces."};
inline constexpr Phrase kUnknownColumn{"Coluna não encontrada.", "Column not found."};
inline constexpr Phrase kOtherEnvironmentColumn{"A coluna não pertence a este ambiente.",
                                                "The column is not in this environment."};
inline constexpr Phrase kUnknownParent{"Tarefa principal não encontrada.",
                                       "Parent task not found."};
// Guards the ancestor chain: if A is the parent of B, placing A under B would leave neither with a
// top-level card.
inline constexpr Phrase kParentCycle{
    "Uma tarefa não pode ficar dentro de si mesma ou de uma subtarefa sua.",
    "A task cannot be placed under itself or one of its subtasks."};
inline constexpr Phrase kBadDate{"Data inválida.", "Invalid date."};
// Used for a single `user_id` as well as for an entry of `to_users`; the error key tells the
// caller which one was meant.
inline constexpr Phrase kNotEnterpriseMember{"Este usuário não faz parte da empresa.",
                                             "This user is not part of the company."};
inline constexpr Phrase kCreated{"Tarefa criada com sucesso.", "Task created."};
// Also answers a hand-over of responsible members, which can add and remove in one request.
inline constexpr Phrase kUpdated{"Tarefa atualizada.", "Task updated."};
inline constexpr Phrase kDeleted{"Tarefa enviada para a lixeira.", "Task moved to the trash."};
inline constexpr Phrase kResponsibleAdded{"Responsável adicionado.", "Responsible member added."};
inline constexpr Phrase kResponsibleRemoved{"Responsável removido.", "Responsible member removed."};
// A validation error on removal, given before any change is attempted.
inline constexpr Phrase kNotResponsible{"Este usuário não é responsável pela tarefa.",
                                        "This user is not responsible for the task."};
inline constexpr Phrase kOrdered{"Task reordenada com sucesso!", "Task reordered."};
inline constexpr Phrase kMoved{"Tarefa movida com sucesso!", "Task moved."};
inline constexpr Phrase kNoColumns{"O ambiente de destino não tem colunas.",
                                   "The destination environment has no columns."};

}  // namespace vorn::api::card_texts
