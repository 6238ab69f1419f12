#include "api/board/card_order.hpp"

#include "api/board/board_texts.hpp"
#include "api/board/column_pages.hpp"
#include "api/cards/card_replies.hpp"
#include "api/environments/environment_access.hpp"
#include "api/live/live_events.hpp"
#include "api/pipelines/pipeline_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "http/error.hpp"
#include "store/card_order.hpp"
#include "store/cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

json position_json(std::int64_t pipeline_id, std::int64_t position) {
  return {{"pipeline_id", pipeline_id}, {"position", position}};
}

}  // namespace

// `pipeline_id` (the target column), `to_position` (0-based index in the target list without the
// card; past the end: last), `card_pivots_id` (the placement). Needs "edit" in the placement's
// environment; the target column must be one of that environment's.
http::Response move_card(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::int64_t pivot_id = id_field(body, "card_pivots_id");
  const std::int64_t pipeline_id = id_field(body, "pipeline_id");
  const auto index = index_field(body, "to_position");
  {
    http::ValidationErrors errors;
    for (const auto& [field, ok] : {std::pair{"card_pivots_id", pivot_id > 0},
                                    {"pipeline_id", pipeline_id > 0},
                                    {"to_position", index.has_value()}}) {
      if (!ok) errors.add(field, t(board_texts::kInvalidValue, {{"field", field}}));
    }
    errors.throw_if_any();
  }
  store::CardRepository cards(*db);
  const auto pivot = cards.pivot(pivot_id);
  const auto card = pivot ? cards.by_id(pivot->card_id) : std::nullopt;
  if (!pivot || !card || card->deleted_at)
    throw http::HttpError(404, t(board_texts::kPlacementNotFound));
  const EnvironmentAccess a = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(pivot->environment_id));
  require_right(a, store::EnvironmentRole::kEdit, user);
  store::PipelineRepository pipelines(*db);
  const auto target = pipelines.by_id(pipeline_id);
  if (!target || target->deleted_at || target->environment_id != pivot->environment_id) {
    http::ValidationErrors errors;
    errors.add("pipeline_id", t(target && !target->deleted_at ? board_texts::kOtherEnvironment
                                                              : pipeline_texts::kNotFound));
    errors.throw_if_any();
  }
  LiveEvents events(ctx.broadcaster(), request);
  store::CardMove move;
  {
    store::Transaction tx(*db);
    // Read again in the writers' turn: another move may have taken it elsewhere since.
    const auto current = cards.pivot(pivot->id);
    if (!current) throw http::HttpError(404, t(board_texts::kPlacementNotFound));
    move = store::move_placement(*db, *current, target->id, *index);
    if (move.changed && move.before.pipeline_id != move.after.pipeline_id) {
      const auto source = pipelines.by_id(move.before.pipeline_id);
      append_history(*db, events,
                     {.card_id = card->id,
                      .user_id = user.id,
                      .type = "move",
                      .field = "pipeline_id",
                      .old_value = source ? std::optional(source->name) : std::nullopt,
                      .new_value = target->name});
    }
    tx.commit();
  }
  const json from = position_json(move.before.pipeline_id, move.from_position);
  const json to = position_json(move.after.pipeline_id, move.to_position);
  // The moved placement as a list item, read once the writers' turn is given up: its card face
  // may show a later change of the card, never an earlier one. The one item both answers the
  // move and is broadcast, so it names no related card.
  json item;
  {
    store::ReadTransaction consistent(*db);
    const store::Card moved = store::required(cards.by_id(card->id), "the moved card");
    item = placement_item(*db, move.after, moved, RelatedCards::for_broadcast());
  }
  if (move.changed) {
    json moved = {{"environment_id", a.environment.id},
                  {"card_id", card->id},
                  {"card_pivot_id", pivot->id},
                  {"card", item},
                  {"from", from},
                  {"to", to},
                  {"old_pipeline_id", move.before.pipeline_id},
                  {"new_pipeline_id", move.after.pipeline_id}};
    // Into a column that shows members only their own cards: the others drop it.
    placement_event(*db, events, *card, *card, a.environment.id, target->only_responsable_card,
                    "card.moved", std::move(moved),
                    withheld_card_event(*card, a.environment.id, target->id), user.id);
  }
  events.publish();
  return http::Response::json({{"card_pivot", std::move(item)},
                               {"from", from},
                               {"to", to},
                               {"message", t(board_texts::kCardMoved)}});
}

}  // namespace vorn::api
