#pragma once
// Changing who is responsible for a card, shared by the card requests and by the members family
// (a departing member's cards handed on).
#include <cstdint>
#include <vector>

#include "api/live/live_events.hpp"
#include "store/cards.hpp"

namespace vorn::api {

// Adds and removes responsible members (inside the caller's transaction), each with its history
// line and the new ones told, then queues "card.updated".
void change_responsibles(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                         const store::Card& card, const std::vector<std::int64_t>& add,
                         const std::vector<std::int64_t>& remove);

}  // namespace vorn::api
