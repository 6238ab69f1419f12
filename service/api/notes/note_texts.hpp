/*
 * Holds the wording of the note and folder replies, each phrase in Portuguese first and English
 * second. Callers pass a phrase to a Texts built from the user, together with values for the names
 * in braces.
 */
#pragma once
// Reply texts of note and note-folder requests.
#include "api/reply_texts.hpp"

namespace vorn::api::note_texts {

inline constexpr Phrase kNoteNotFound{"Nota não encontrada.", "Note not found."};
// Also the answer for a personal folder of somebody else, so it must not hint that the folder
// exists.
inline constexpr Phrase kFolderNotFound{"Pasta não encontrada.", "Folder not found."};
inline constexpr Phrase kCardRequired{"UUID do card não disponível", "The card's UUID is missing."};
inline constexpr Phrase kRightTooLow{"Você não tem permissão para alterar as notas desta tarefa.",
                                     "You do not have permission to change this task's notes."};
inline constexpr Phrase kNameRequired{"Informe o nome da pasta.", "Give the folder a name."};
// Both names in braces are filled by invalid(): a folder name over its limit gives "name" and
// "100".
inline constexpr Phrase kTooLong{"O campo {field} passa de {max} caracteres.",
                                 "The {field} field is longer than {max} characters."};
inline constexpr Phrase kInvalidField{"O campo {field} é inválido.",
                                      "The {field} field is invalid."};
// {max} is filled from kMaxFolderDepth, so the wording follows the limit.
inline constexpr Phrase kTooDeep{"As pastas vão até {max} níveis.",
                                 "Folders go at most {max} levels deep."};
inline constexpr Phrase kIntoItself{"Uma pasta não pode ir para dentro de si mesma.",
                                    "A folder cannot go inside itself."};
// Used for a target folder that does not exist as well as for one of another card or owner.
inline constexpr Phrase kOtherPlace{"A pasta de destino é de outro lugar.",
                                    "The target folder belongs elsewhere."};
inline constexpr Phrase kNoteAdded{"Nota adicionada com sucesso!", "Note added."};
inline constexpr Phrase kNoteSaved{"Nota salva.", "Note saved."};
inline constexpr Phrase kNoteDeleted{"Nota deletada com sucesso!", "Note deleted."};
inline constexpr Phrase kFolderCreated{"Pasta criada", "Folder created"};
inline constexpr Phrase kFolderUpdated{"Pasta atualizada", "Folder updated"};
inline constexpr Phrase kFolderDeleted{"Pasta excluída", "Folder deleted"};
inline constexpr Phrase kFolderMoved{"Pasta movida", "Folder moved"};
inline constexpr Phrase kNoteMoved{"Nota movida", "Note moved"};

}  // namespace vorn::api::note_texts
