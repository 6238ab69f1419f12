/*
 * Holds the two-language replies that handlers turn into a message by passing a phrase to a Texts
 * object built for the signed-in user. In each phrase Portuguese comes first and English second;
 * nothing in the initialiser names the language, so swapping the two compiles and sends the wrong
 * one. The phrases are inline constexpr, so several source files can include the header and share
 * one definition.
 */
#pragma once
// Reply texts of environments, their members and folders.
#include "api/reply_texts.hpp"

namespace vorn::api::environment_texts {

// Also sent when the environment to be replaced exists but belongs to another organisation, so the
// reply does not confirm its existence there.
inline constexpr Phrase kNotFound{"Ambiente não encontrado.", "Environment not found."};
inline constexpr Phrase kForbidden{"Você não tem acesso a este ambiente.",
                                   "You do not have access to this environment."};
inline constexpr Phrase kRightTooLow{"Você não tem permissão para esta ação neste ambiente.",
                                     "You do not have permission for this action here."};
inline constexpr Phrase kManagersOnly{
    "Apenas o proprietário e os gerentes da empresa podem fazer isso.",
    "Only the company's owner and managers can do this."};
// Goes out with status 403 and a last_environment flag in the body. A client can act on the flag,
// which leaves the wording free to change.
inline constexpr Phrase kLastEnvironment{
    "Crie um novo ambiente para substituir o atual, pois ele não pode ser excluído sem pelo menos "
    "um ambiente ativo.",
    "Create a new environment to replace the current one, as it cannot be deleted without at "
    "least one active environment."};
inline constexpr Phrase kCreated{"Ambiente criado.", "Environment created."};
// Shared by the full edit and the shorter edit of colour and photo.
inline constexpr Phrase kUpdated{"Ambiente atualizado.", "Environment updated."};
inline constexpr Phrase kDeleted{"Ambiente excluído.", "Environment deleted."};
// Answers a change to the environment's own privacy, that is public or private and the only_member
// flag, not to one person's right.
inline constexpr Phrase kPermissionsUpdated{"Permissões atualizadas.", "Permissions updated."};
inline constexpr Phrase kMemberAdded{"Membro adicionado ao ambiente.",
                                     "Member added to the environment."};
inline constexpr Phrase kAlreadyMember{"Este usuário já faz parte do ambiente.",
                                       "This user is already in the environment."};
inline constexpr Phrase kNotEnterpriseMember{"Este usuário não faz parte da empresa.",
                                             "This user is not part of the company."};
inline constexpr Phrase kNotEnvironmentMember{"Este usuário não faz parte do ambiente.",
                                              "This user is not in the environment."};
inline constexpr Phrase kRightUpdated{"Permissão atualizada.", "Permission updated."};
inline constexpr Phrase kMemberRemoved{"Usuário removido do ambiente.",
                                       "User removed from the environment."};
inline constexpr Phrase kLastOwner{"O ambiente precisa de pelo menos um proprietário.",
                                   "The environment needs at least one owner."};
inline constexpr Phrase kFolderNotFound{"Pasta não encontrada.", "Folder not found."};
inline constexpr Phrase kFolderIntoItself{"Uma pasta não pode ser movida para dentro de si mesma.",
                                          "A folder cannot be moved into itself."};
inline constexpr Phrase kFolderCreated{"Pasta criada.", "Folder created."};
inline constexpr Phrase kFolderUpdated{"Pasta atualizada.", "Folder updated."};
inline constexpr Phrase kFolderDeleted{"Pasta excluída.", "Folder deleted."};
inline constexpr Phrase kFolderMoved{"Pasta movida.", "Folder moved."};
inline constexpr Phrase kColumnCreated{"Coluna criada.", "Column created."};
inline constexpr Phrase kViewEnabled{"Visualização ativada.", "View switched on."};
inline constexpr Phrase kFieldUpdated{"Visibilidade do campo atualizada.",
                                      "Field visibility updated."};

}  // namespace vorn::api::environment_texts
