#pragma once
// Custom fields: definitions and options of an environment's fields, the values and files cards
// hold, relation search, and the environment's field settings (hide empty fields, subtask-list
// columns).
#include <nlohmann/json.hpp>

#include "api/cards/card_access.hpp"
#include "api/cards/related_cards.hpp"
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_inputs(http::Router& router, ServiceContext& ctx);

// Fills the card detail's `environment_inputs` (the definitions of the environment the card is
// shown in), `content_inputs` (its stored values, relation values as `related` lets them name
// their cards) and `files` (the files of its file fields).
void add_card_fields(store::Connection& db, const CardAccess& access, const RelatedCards& related,
                     nlohmann::json& reply);

// A card's stored values as its `inputs` list: each value with its field's name, type, order and
// visibility, the shown text and colour (what card faces draw).
nlohmann::json card_input_values(store::Connection& db,
                                 const std::vector<store::ContentInput>& values);

}  // namespace vorn::api
