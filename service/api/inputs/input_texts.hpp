/*
 * Holds the reply texts of custom fields as constant pairs, Portuguese first and English second. A
 * handler builds a `Texts` from the signed-in user and calls it with one of these phrases, then
 * puts the result in a 404, in a validation error under a request field, or in the `message` of a
 * successful answer. The constants are inline, so each source file that includes them shares one
 * definition.
 */
#pragma once
// Reply texts of custom fields: definitions, options, values and files.
#include "api/reply_texts.hpp"

namespace vorn::api::input_texts {

// Answers an id that finds no field; a field that exists but lies outside the card's environments
// gets kFieldOfOtherEnvironment under `input_card_id`.
inline constexpr Phrase kFieldNotFound{"Campo não encontrado.", "Field not found."};
inline constexpr Phrase kOptionNotFound{"Opção não encontrada.", "Option not found."};
inline constexpr Phrase kValueNotFound{"Valor não encontrado.", "Value not found."};
// download_file() repeats the Portuguese text by hand, because it reads no user; a change here has
// to be made there too.
inline constexpr Phrase kFileNotFound{"Arquivo não encontrado.", "File not found."};
inline constexpr Phrase kFlagNotFound{"Configuração não encontrada.", "Setting not found."};
inline constexpr Phrase kNameRequired{"Informe o nome do campo.", "Enter the field's name."};
inline constexpr Phrase kNameTooLong{"O nome do campo é longo demais.",
                                     "The field's name is too long."};
inline constexpr Phrase kUnknownType{"Selecione um tipo de campo.", "Select a field type."};
inline constexpr Phrase kEnvironmentRequired{"Selecione um ambiente.", "Select an environment."};
inline constexpr Phrase kOtherOrganisationEnvironment{
    "O ambiente não pertence a esta empresa.", "The environment belongs to another organisation."};
inline constexpr Phrase kOptionBlank{"Todas as opções devem ter valor.",
                                     "All options must have a value."};
inline constexpr Phrase kInvalidColour{"Cor inválida.", "Invalid colour."};
// Both languages carry the placeholder {field}, which has to keep its spelling in each of them.
inline constexpr Phrase kInvalidValue{"O valor de {field} não é válido.",
                                      "The value of {field} is not valid."};
inline constexpr Phrase kInvalidNumber{"Informe um número válido.", "Enter a valid number."};
inline constexpr Phrase kInvalidDate{"Informe uma data válida.", "Enter a valid date."};
inline constexpr Phrase kInvalidLink{"Informe um link válido (http ou https).",
                                     "Enter a valid link (http or https)."};
inline constexpr Phrase kTooLong{"O valor é longo demais.", "The value is too long."};
inline constexpr Phrase kFieldOfOtherEnvironment{"Este campo não pertence ao ambiente da tarefa.",
                                                 "This field belongs to another environment."};
// Also the answer for an option id that does not exist, so the two cases read the same to the
// caller.
inline constexpr Phrase kOptionOfOtherField{"A opção não pertence a este campo.",
                                            "The option belongs to another field."};
// One text for an unknown card, one the caller may not read and one of another organisation, so
// the reply does not tell which it was.
inline constexpr Phrase kRelationNotFound{"Tarefa relacionada não encontrada.",
                                          "Related task not found."};
inline constexpr Phrase kNotFileField{"Este campo não recebe arquivos.",
                                      "This field does not take files."};
// Refuses a text value for a file field; kNotFileField is its counterpart for a file sent to a
// field of another type.
inline constexpr Phrase kFileField{"Arquivos são enviados pelo envio de arquivo.",
                                   "Files are added by uploading them."};
// Asks for a new upload because an issued path works once: a second registration of the same path
// ends here.
inline constexpr Phrase kUnknownUpload{"Arquivo inválido: envie o arquivo novamente.",
                                       "Unknown file: upload it again."};
inline constexpr Phrase kSelectFile{"Selecione um arquivo.", "Select a file."};
inline constexpr Phrase kFieldCreated{"Campo criado com sucesso.", "Field created."};
inline constexpr Phrase kFieldChanged{"Campo alterado com sucesso.", "Field changed."};
inline constexpr Phrase kFieldDeleted{"Campo deletado com sucesso.", "Field deleted."};
inline constexpr Phrase kVisibilityChanged{"Visibilidade do campo alterada.",
                                           "Field visibility changed."};
inline constexpr Phrase kOptionCreated{"Opção criada com sucesso.", "Option created."};
inline constexpr Phrase kOptionChanged{"Opção alterada com sucesso.", "Option changed."};
inline constexpr Phrase kOptionDeleted{"Opção removida com sucesso.", "Option removed."};
inline constexpr Phrase kValueSaved{"Valor salvo.", "Value saved."};
inline constexpr Phrase kValueCleared{"Valor removido.", "Value cleared."};
inline constexpr Phrase kFileSaved{"Arquivo salvo com sucesso.", "File saved."};
inline constexpr Phrase kFileDeleted{"Arquivo deletado com sucesso", "File deleted"};
inline constexpr Phrase kEmptyHidden{"Campos vazios ocultados.", "Empty fields hidden."};
inline constexpr Phrase kEmptyShown{"Campos vazios exibidos.", "Empty fields shown."};
inline constexpr Phrase kColumnAdded{"Coluna adicionada.", "Column added."};
inline constexpr Phrase kColumnRemoved{"Coluna removida.", "Column removed."};

}  // namespace vorn::api::input_texts
