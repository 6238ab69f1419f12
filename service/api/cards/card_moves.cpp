// Moving cards: a subtask within its parent's list, a card under another card, and a card (or
// subtask) to a column of another environment.
#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/cards/card_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

std::optional<store::CardPivot> first_pivot(store::CardRepository& cards, std::int64_t card_id) {
  const auto pivots = cards.pivots_of(card_id);
  return pivots.empty() ? std::nullopt : std::optional(pivots.front());
}

void refuse(const std::string& field, const std::string& message) {
  http::ValidationErrors errors;
  errors.add(field, message);
  errors.throw_if_any();
}

std::int64_t position_of(const std::vector<std::int64_t>& ids, std::int64_t id) {
  const auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<std::int64_t>(it - ids.begin());
}

// PUT /card/{card}/subtask/order: `to_position` (0-based index in the list as shown),
// `screen` ("pending" or "finish": which list was shown), `previous_card_id` and `next_card_id`
// (the neighbours after the drop, null at the ends). The neighbours win over the index: they
// name the rows the user saw, while the index counts only the shown page of a filtered list.
// The subtask goes right after its previous neighbour, else right before its next one, else
// to the index of the shown list.
http::Response order_subtask(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, parse_id(request.param("card")));
  if (!a.card.parent_card_id) refuse("card_id", t(card_texts::kUnknownParent));
  store::CardRepository cards(*db);
  auto siblings = cards.child_order(*a.card.parent_card_id, a.card.checklist);
  std::erase(siblings, a.card.id);
  std::int64_t index = -1;
  if (const auto previous = nullable_id_field(body, "previous_card_id"); previous) {
    const auto at = position_of(siblings, *previous);
    if (at >= 0) index = at + 1;
  }
  if (index < 0) {
    if (const auto next = nullable_id_field(body, "next_card_id"); next)
      index = position_of(siblings, *next);
  }
  if (index < 0) {
    const std::string screen = string_field(body, "screen");
    std::optional<bool> completed;
    if (screen == "finish") completed = true;
    if (screen == "pending") completed = false;
    auto shown = cards.child_order(*a.card.parent_card_id, a.card.checklist, completed);
    std::erase(shown, a.card.id);
    const std::int64_t to = std::max<std::int64_t>(0, id_field(body, "to_position"));
    if (to < static_cast<std::int64_t>(shown.size()))
      index = position_of(siblings, shown[static_cast<std::size_t>(to)]);
    else
      index = shown.empty() ? static_cast<std::int64_t>(siblings.size())
                            : position_of(siblings, shown.back()) + 1;
  }
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  cards.move_child(a.card, index);
  card_event_after_commit(*db, events, a.card.id, "card.updated", user.id);
  tx.commit();
  events.publish();
  const store::Card moved = cards.by_id(a.card.id).value_or(a.card);
  return http::Response::json(
      {{"card", card_record(*db, moved, RelatedCards(*db, user, moved.enterprise_id))},
       {"message", t(card_texts::kOrdered)}});
}

// PUT /task/move-subtask/{card}: `parent_card_id`: the card leaves its columns (or its old
// parent) and becomes the last subtask of that card. A card cannot go under itself or under one
// of its own subtasks.
http::Response make_subtask(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, parse_id(request.param("card")));
  const auto parent_id = nullable_id_field(body, "parent_card_id");
  if (!parent_id || *parent_id <= 0) refuse("parent_card_id", t(card_texts::kUnknownParent));
  if (*parent_id == a.card.id) refuse("parent_card_id", t(card_texts::kParentCycle));
  const CardAccess parent = require_card_change(*db, user, request, *parent_id);
  store::CardRepository cards(*db);
  for (const auto& ancestor : cards.ancestors(parent.card))
    if (ancestor.id == a.card.id) refuse("parent_card_id", t(card_texts::kParentCycle));
  if (parent.enterprise_id() != a.enterprise_id())
    refuse("parent_card_id", t(card_texts::kUnknownParent));
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  card_event(
      *db, events, a.card, "card.deleted",
      {{"card_id", a.card.id},
       {"parent_card_id", a.card.parent_card_id ? json(*a.card.parent_card_id) : json(nullptr)}},
      user.id);
  cards.set_parent(a.card.id, parent.card.id, a.card.checklist);
  store::Card moved = cards.by_id(a.card.id).value_or(a.card);
  if (moved.is_private) {
    moved.is_private = false;
    cards.save(moved);
  }
  append_history(*db, events,
                 {.card_id = parent.card.id,
                  .user_id = user.id,
                  .type = "add",
                  .field = "subtask",
                  .new_value = moved.title,
                  .params = json{{"related_id", moved.id}, {"related_name", moved.title}}.dump()});
  card_event(*db, events, moved, "card.created",
             {{"top", false},
              {"card", card_item(*db, moved, std::nullopt, RelatedCards::for_broadcast())}},
             user.id);
  tx.commit();
  events.publish();
  return http::Response::json(
      {{"card", card_record(*db, moved, RelatedCards(*db, user, moved.enterprise_id))},
       {"message", t(card_texts::kMoved)}});
}

// PUT /card/move-environment and /subtask/move-environment: `card_id`, `pipeline_id` (a column of
// the destination; its first column when absent), `destination_environment_id`, `options`
// (`copy_data`, `copy_files`: see CardRepository::carry_to_environment). The card leaves the
// environment the caller reached it through (a subtask leaves its parent) and goes to the head
// of the column; its subtasks, checklist, comments and history stay with it.
http::Response move_environment(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, id_field(body, "card_id"));
  const std::int64_t destination_id = id_field(body, "destination_environment_id");
  if (destination_id <= 0)
    refuse("destination_environment_id",
           t(card_texts::kInvalidField, {{"field", "destination_environment_id"}}));
  const EnvironmentAccess destination = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(destination_id));
  require_right(destination, store::EnvironmentRole::kEdit, user);
  if (destination.environment.enterprise_id != a.enterprise_id())
    throw http::HttpError(404, t(card_texts::kNotFound));
  const auto columns = store::PipelineRepository(*db).of_environment(destination.environment.id);
  if (columns.empty()) refuse("pipeline_id", t(card_texts::kNoColumns));
  const auto pipeline_id = nullable_id_field(body, "pipeline_id");
  std::optional<store::Pipeline> column =
      pipeline_id ? std::nullopt : std::optional(columns.front());
  for (const auto& c : columns)
    if (pipeline_id && c.id == *pipeline_id) column = c;
  if (!column) {
    const auto unknown = store::PipelineRepository(*db).by_id(pipeline_id.value_or(0));
    refuse("pipeline_id",
           t(unknown ? card_texts::kOtherEnvironmentColumn : card_texts::kUnknownColumn));
  }
  const json options = body.value("options", json::object());
  const bool copy_data = options.is_object() && flag_field(options, "copy_data").value_or(false);
  const bool copy_files = options.is_object() && flag_field(options, "copy_files").value_or(false);

  store::CardRepository cards(*db);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  std::string from;
  card_event(
      *db, events, a.card, "card.deleted",
      {{"card_id", a.card.id},
       {"parent_card_id", a.card.parent_card_id ? json(*a.card.parent_card_id) : json(nullptr)}},
      user.id);
  if (a.card.parent_card_id) {
    cards.set_parent(a.card.id, std::nullopt, a.card.checklist);
  } else if (!a.environments.empty()) {
    const std::int64_t source = a.environments.front().environment.id;
    from = a.environments.front().environment.name;
    for (const auto& p : cards.pivots_of(a.card.id))
      if (p.environment_id == source && p.environment_id != destination.environment.id)
        cards.remove_pivot(p.id);
  }
  store::Card moved = cards.by_id(a.card.id).value_or(a.card);
  moved.is_private = false;
  moved.pipeline_id = std::nullopt;
  cards.save(moved);
  const store::CardPivot pivot =
      cards.place(moved.id, destination.environment.id, column->id, 0, destination.environment.id);
  cards.carry_to_environment(moved.id, destination.environment.id, copy_data, copy_files);
  append_history(
      *db, events,
      {.card_id = moved.id,
       .user_id = user.id,
       .type = "move",
       .field = "pipeline_id",
       .old_value = from.empty() ? std::nullopt : std::optional(from),
       .new_value = destination.environment.name + " / " + column->name,
       .params = json{{"related_id", column->id}, {"related_name", column->name}}.dump()});
  moved = cards.by_id(moved.id).value_or(moved);
  card_event(*db, events, moved, "card.created",
             {{"top", true}, {"card", card_item(*db, moved, pivot, RelatedCards::for_broadcast())}},
             user.id);
  tx.commit();
  events.publish();
  return http::Response::json(
      {{"card", card_item(*db, moved, pivot, RelatedCards(*db, user, moved.enterprise_id))},
       {"message", t(card_texts::kMoved)}});
}

}  // namespace

void register_card_moves(http::Router& router, ServiceContext& ctx) {
  router.put("/api/card/{card}/subtask/order", handler(ctx, order_subtask));
  router.put("/api/task/move-subtask/{card}", handler(ctx, make_subtask));
  router.put("/api/card/move-environment", handler(ctx, move_environment));
  router.put("/api/subtask/move-environment", handler(ctx, move_environment));
}

}  // namespace vorn::api
