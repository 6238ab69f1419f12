/*
 * Pairs the Portuguese wording of each column reply, always first, with the English one, for
 * handlers to pass through a Texts object built from the user.
 */
#pragma once
// Reply texts of the columns of an environment.
#include "api/reply_texts.hpp"

namespace vorn::api::pipeline_texts {

inline constexpr Phrase kNotFound{"Coluna não encontrada.", "Column not found."};
inline constexpr Phrase kUpdated{"Coluna atualizada.", "Column updated."};
inline constexpr Phrase kMoved{"Ordem das colunas atualizada.", "Column order updated."};
inline constexpr Phrase kHidden{"Coluna ocultada.", "Column hidden."};
inline constexpr Phrase kShown{"Coluna exibida.", "Column shown."};
inline constexpr Phrase kDeleted{"Coluna excluída.", "Column deleted."};
// Goes with the 422 that refuses a deletion, so it also tells the user how to proceed.
inline constexpr Phrase kHoldsCards{
    "A coluna ainda tem cards. Mova-os para outra coluna antes de excluí-la.",
    "The column still holds cards. Move them to another column before deleting it."};

}  // namespace vorn::api::pipeline_texts
