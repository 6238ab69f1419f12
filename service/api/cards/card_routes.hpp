#pragma once
// The request groups of the cards family; register_cards (cards.hpp) binds them all.
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_card_creation(http::Router& router, ServiceContext& ctx);
void register_card_reads(http::Router& router, ServiceContext& ctx);
void register_card_changes(http::Router& router, ServiceContext& ctx);
void register_card_responsibles(http::Router& router, ServiceContext& ctx);
void register_card_deletion(http::Router& router, ServiceContext& ctx);
void register_card_moves(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
