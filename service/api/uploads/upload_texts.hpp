/*
 * Holds the phrases the upload handlers and checks answer with. The marker names are a contract
 * with the code that fills them: a key renamed on one side only would leave the marker standing in
 * the reply, since Texts copies unknown markers as written.
 */
#pragma once
// Reply texts of uploads.
#include "api/reply_texts.hpp"

namespace vorn::api::upload_texts {

inline constexpr Phrase kFileRequired{"Envie um arquivo no campo file.",
                                      "Send a file in the file field."};
// check_upload passes {max} as a whole number of megabytes; the unit is part of the phrase.
inline constexpr Phrase kFileTooLarge{"O arquivo {name} passa do limite de {max} MB.",
                                      "The file {name} is over the {max} MB limit."};
inline constexpr Phrase kEmptyFile{"O arquivo {name} está vazio.", "The file {name} is empty."};
inline constexpr Phrase kBadFileName{"Nome de arquivo inválido.", "Invalid file name."};
inline constexpr Phrase kTypeRefused{"Este tipo de arquivo não é aceito: {name}.",
                                     "This type of file is not accepted: {name}."};
// Download gives this one answer for a missing record, a missing file and a caller outside the
// organisation.
inline constexpr Phrase kNotFound{"Arquivo não encontrado.", "File not found."};
inline constexpr Phrase kOwnerNotFound{"Destino do arquivo não encontrado.",
                                       "Where the file belongs was not found."};
inline constexpr Phrase kStored{"Arquivo enviado.", "File uploaded."};

}  // namespace vorn::api::upload_texts
