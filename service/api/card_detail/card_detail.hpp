#pragma once
// What the card detail reads and changes besides the card operations: the whole card with its
// trail (`GET /card/v2/{uuid}`), its history, the environment's labels and a card's labels, the
// people a card can mention, and how the detail opens (panel preferences).
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_card_detail(http::Router& router, ServiceContext& ctx);

// The groups register_card_detail binds.
void register_card_labels(http::Router& router, ServiceContext& ctx);
void register_panel_preferences(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
