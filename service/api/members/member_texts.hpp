/*
 * Holds each reply as a pair, Portuguese first and English second, for the requests that change an
 * organisation's people. The refusal phrases share their names with the MemberRefusal values in
 * member_rules.hpp, where kNone alone has no text.
 */
#pragma once
// Reply texts of the member requests (roles, removal, leaving, handing on cards).
#include "api/reply_texts.hpp"

namespace vorn::api::member_texts {

inline constexpr Phrase kNotMember{"Este usuário não faz parte da empresa.",
                                   "This user is not part of the company."};
inline constexpr Phrase kInvalidRole{"Cargo inválido.", "Invalid role."};
inline constexpr Phrase kOwnersOnly{"Apenas proprietários podem alterar cargos.",
                                    "Only owners can change roles."};
// role_change_refusal tests for the caller's own role before the last owner, so a sole owner
// demoting themselves falls under this reason and not kLastOwner.
inline constexpr Phrase kOwnRole{"Você não pode alterar o seu próprio cargo.",
                                 "You cannot change your own role."};
inline constexpr Phrase kManagersOnly{"Apenas gerentes e proprietários podem remover membros.",
                                      "Only managers and owners can remove members."};
inline constexpr Phrase kOwnerAboveYou{"Apenas proprietários podem remover um proprietário.",
                                       "Only owners can remove an owner."};
// The client recognises these two by their words (a status 403 and "propriet"/"owner"; "responsável
// por alguns leads"), so the second is the same in both languages.
inline constexpr Phrase kLastOwner{
    "O proprietário da empresa não pode ser removido. É necessário indicar outro proprietário "
    "antes.",
    "The enterprise owner cannot be removed. It is necessary to indicate another owner "
    "beforehand."};
// Adjacent literals join without a separator, so the space before a closing quote is part of the
// sentence. The recognised words must stay unbroken in both slots.
inline constexpr Phrase kHasCards{
    "Este membro é responsável por alguns leads. É necessário realizar a transferência desses "
    "leads.",
    "Este membro é responsável por alguns leads. É necessário realizar a transferência desses "
    "leads."};
inline constexpr Phrase kRoleChanged{"Cargo alterado com sucesso.", "Role changed successfully."};
inline constexpr Phrase kRemoved{"Membro removido com sucesso.", "Member removed successfully."};
inline constexpr Phrase kLeft{"Você saiu da empresa.", "You left the company."};
// Worded to suit an empty choice as well as one that includes someone outside the company.
inline constexpr Phrase kTransferTargets{"Escolha membros da empresa para receber as tarefas.",
                                         "Choose members of the company to receive the tasks."};
inline constexpr Phrase kTransferred{"Tarefas transferidas com sucesso.",
                                     "Tasks transferred successfully."};
// For a transfer that finds no cards, which is reported with `success` false and is distinct from
// a refusal.
inline constexpr Phrase kNothingToTransfer{"Nenhuma tarefa está associada a este usuário.",
                                           "No tasks are associated with this user."};

}  // namespace vorn::api::member_texts
