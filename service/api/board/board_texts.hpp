#pragma once
// Reply texts of the board: its view parameters, card moves and columns.
#include "api/reply_texts.hpp"

namespace vorn::api::board_texts {

inline constexpr Phrase kInvalidValue{"O valor de {field} não é válido.",
                                      "The value of {field} is not valid."};
inline constexpr Phrase kColumnNotFound{"Coluna não encontrada.", "Column not found."};
inline constexpr Phrase kPlacementNotFound{"Card não encontrado.", "Card not found."};
inline constexpr Phrase kOtherEnvironment{"A coluna de destino pertence a outro ambiente.",
                                          "The target column belongs to another environment."};
inline constexpr Phrase kCardMoved{"Card movido.", "Card moved."};
inline constexpr Phrase kColumnUpdated{"Coluna atualizada.", "Column updated."};
inline constexpr Phrase kColumnMoved{"Ordem das colunas atualizada.", "Column order updated."};
inline constexpr Phrase kColumnHidden{"Coluna ocultada.", "Column hidden."};
inline constexpr Phrase kColumnShown{"Coluna exibida.", "Column shown."};
inline constexpr Phrase kColumnDeleted{"Coluna excluída.", "Column deleted."};
inline constexpr Phrase kColumnHoldsCards{
    "A coluna ainda tem cards. Mova-os para outra coluna antes de excluí-la.",
    "The column still holds cards. Move them to another column before deleting it."};

}  // namespace vorn::api::board_texts
