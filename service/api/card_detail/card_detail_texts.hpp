/*
 * Holds each reply text as a pair, Portuguese first and English second, so a change of wording
 * must be made in both. Some texts state limits or allowed values, which have to agree with the
 * checks that refuse the input.
 */
#pragma once
// Reply texts of the card detail's requests: labels and panel preferences.
#include "api/reply_texts.hpp"

namespace vorn::api::card_detail_texts {

inline constexpr Phrase kLabelNotFound{"Etiqueta não encontrada.", "Label not found."};
// Distinct from the text above: here the label may well exist, but it is not on the card.
inline constexpr Phrase kAssociationNotFound{"Esta etiqueta não está na tarefa.",
                                             "This label is not on the task."};
// The limit is inclusive: 255 characters pass and 256 are refused.
inline constexpr Phrase kLabelName{"Informe um nome de até 255 caracteres para a etiqueta.",
                                   "Give the label a name of up to 255 characters."};
// Named colours such as "red" are refused; the eight-digit form adds an alpha channel.
inline constexpr Phrase kLabelColour{"A cor deve ser #RGB, #RRGGBB ou #RRGGBBAA.",
                                     "The colour must be #RGB, #RRGGBB or #RRGGBBAA."};
inline constexpr Phrase kLabelOtherEnvironment{
    "A etiqueta não pertence a um ambiente desta tarefa.",
    "The label does not belong to an environment of this task."};
inline constexpr Phrase kEnvironmentRequired{"Informe o ambiente.", "Name the environment."};
inline constexpr Phrase kRightTooLow{"Você não tem permissão para alterar este ambiente.",
                                     "You do not have permission to change this environment."};
inline constexpr Phrase kLabelCreated{"Etiqueta criada.", "Label created."};
inline constexpr Phrase kLabelUpdated{"Etiqueta atualizada.", "Label updated."};
inline constexpr Phrase kLabelDeleted{"Etiqueta excluída.", "Label deleted."};
inline constexpr Phrase kLabelActivated{"Etiqueta adicionada à tarefa.",
                                        "Label added to the task."};
inline constexpr Phrase kLabelRemoved{"Etiqueta removida da tarefa.",
                                      "Label removed from the task."};
// The three words are the literal values a client sends, so they stay untranslated in both
// languages.
inline constexpr Phrase kPanelSize{"O tamanho do painel deve ser sidebar, modal ou full.",
                                   "The panel size must be sidebar, modal or full."};
inline constexpr Phrase kPreferencesSaved{"Preferências salvas.", "Preferences saved."};

}  // namespace vorn::api::card_detail_texts
