#pragma once
// Every change to a card goes through here: one line in the card's history, and the live event
// "card.history_appended" for every window showing the card, the acting one included (its
// values name no related card: each window reads the history for itself to see them).
#include "api/live/live_events.hpp"
#include "store/database.hpp"
#include "store/history.hpp"

namespace vorn::api {

// Appends the line (inside the caller's transaction) and queues the event on the channel of
// each environment the card, or its top-level card for a subtask, is placed in.
store::HistoryEntry append_history(store::Connection& db, LiveEvents& events,
                                   const store::HistoryChange& change);

}  // namespace vorn::api
