#pragma once
// One way every field change of a card is written: the changed record is saved, each changed
// field gets its history line (old and new values), and "card.updated" goes to the card's
// environments.
#include "api/live/live_events.hpp"
#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

// "pending", "in_progress" or "completed", from the completion and progress instants.
std::string card_status(const store::Card& card);

// Saves `after` (the same card as `before` with fields changed) inside the caller's transaction.
// Nothing is written when no field differs. Answers whether anything changed.
bool save_card_changes(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                       const store::Card& before, store::Card after);

}  // namespace vorn::api
