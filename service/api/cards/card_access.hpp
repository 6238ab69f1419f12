#pragma once
// Who may see and change a card. A card belongs to the environments its top-level card (itself,
// or the first ancestor without a parent) is placed in: the caller sees it when they see one of
// those environments and may change it with at least "edit" in one of them; a placement in a
// column that shows members only their own cards counts for them only when they are responsible
// for the card or its top-level card (or hold "complete_access" there). A private card is its
// owner's alone. Anyone else, and cards in the trash, get 404 as for an unknown card.
#include <optional>
#include <vector>

#include "api/environments/environment_access.hpp"
#include "http/request.hpp"
#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

struct CardAccess {
  store::Card card;
  store::Card top;  // the top-level card (the card itself when it has no parent)
  std::optional<store::Enterprise> enterprise;
  // The environments of the top-level card's placements the caller sees, oldest placement first.
  std::vector<EnvironmentAccess> environments;
  bool private_owner = false;

  bool may_change() const;
  std::int64_t enterprise_id() const { return card.enterprise_id; }
};

// The reading rule itself, given the card's top-level card: a private card is read by its owner
// alone, any other by whoever sees one of the environments it is placed in.
bool reads_top_card(bool is_private, std::optional<std::int64_t> owner_id, std::int64_t user_id,
                    bool sees_a_placement);

// The card named by `id` as the caller may see it (404 otherwise; trashed cards only with
// `trashed_too`).
CardAccess require_card(store::Connection& db, const store::User& user,
                        const http::Request& request, std::int64_t id, bool trashed_too = false);
// As above, then 403 unless the caller may change it.
CardAccess require_card_change(store::Connection& db, const store::User& user,
                               const http::Request& request, std::int64_t id);

// 404 with the card text.
[[noreturn]] void card_not_found(const store::User& user);

}  // namespace vorn::api
