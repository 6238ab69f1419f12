#pragma once
// Reply texts of the board: its view parameters and card moves.
#include "api/reply_texts.hpp"

namespace vorn::api::board_texts {

inline constexpr Phrase kInvalidValue{"O valor de {field} não é válido.",
                                      "The value of {field} is not valid."};
inline constexpr Phrase kPlacementNotFound{"Card não encontrado.", "Card not found."};
inline constexpr Phrase kOtherEnvironment{"A coluna de destino pertence a outro ambiente.",
                                          "The target column belongs to another environment."};
inline constexpr Phrase kCardMoved{"Card movido.", "Card moved."};

}  // namespace vorn::api::board_texts
