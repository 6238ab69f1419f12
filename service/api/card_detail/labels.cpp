// Labels: an environment's list, create, rename or recolour, delete; and a card's labels, switched
// on and off. Reading needs "view" in the environment, every change "edit" (in the label's
// environment, or on the card). A change to a card's labels writes the card's history and
// announces "card.updated" on the card's environments; deleting a label does so for every card
// that carried it.
#include "store/labels.hpp"

#include "api/card_detail/card_detail.hpp"
#include "api/card_detail/card_detail_texts.hpp"
#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/environments/environment_access.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = card_detail_texts;

constexpr std::size_t kMaxName = 255;
constexpr const char* kDefaultColour = "#000";

EnvironmentAccess environment_by_id(store::Connection& db, const store::User& user,
                                    const http::Request& request, std::int64_t id) {
  return require_environment(db, user, request,
                             id > 0 ? store::EnvironmentRepository(db).by_id(id) : std::nullopt);
}

// The label of the path, in an environment the caller may change.
struct LabelAccess {
  store::Label label;
  EnvironmentAccess environment;
};
LabelAccess label_to_change(store::Connection& db, const store::User& user,
                            const http::Request& request) {
  const std::int64_t id = parse_id(request.param("label"));
  auto label = id > 0 ? store::LabelRepository(db).by_id(id) : std::nullopt;
  if (!label) throw http::HttpError(404, Texts(user)(texts::kLabelNotFound));
  EnvironmentAccess access = environment_by_id(db, user, request, label->environment_id);
  require_right(access, store::EnvironmentRole::kEdit, user);
  return {std::move(*label), std::move(access)};
}

// `name` (1–255 after trimming) and `color` (hex; `fallback` when absent or empty).
struct LabelFields {
  std::string name;
  std::string color;
};
LabelFields label_fields(const json& body, const Texts& t, const std::string& fallback_colour) {
  http::ValidationErrors errors;
  LabelFields f{trimmed(string_field(body, "name")), trimmed(string_field(body, "color"))};
  if (f.name.empty() || f.name.size() > kMaxName) errors.add("name", t(texts::kLabelName));
  if (f.color.empty()) f.color = fallback_colour;
  if (!is_hex_colour(f.color)) errors.add("color", t(texts::kLabelColour));
  errors.throw_if_any();
  return f;
}

// Announces the card's new labels to every window showing it.
void announce_card(store::Connection& db, LiveEvents& events, std::int64_t card_id,
                   std::int64_t actor_id) {
  store::CardRepository cards(db);
  const auto card = cards.by_id(card_id);
  if (!card || card->deleted_at) return;
  const auto pivots = cards.pivots_of(card->id);
  card_event(
      db, events, *card, "card.updated",
      {{"card", card_item(db, *card, pivots.empty() ? std::nullopt : std::optional(pivots.front()),
                          RelatedCards::for_broadcast())}},
      actor_id);
}

void label_history(store::Connection& db, LiveEvents& events, std::int64_t card_id,
                   std::int64_t actor_id, bool added, const store::Label& label) {
  append_history(db, events,
                 {.card_id = card_id,
                  .user_id = actor_id,
                  .type = added ? "add" : "remove",
                  .field = "label",
                  .old_value = added ? std::nullopt : std::optional(label.name),
                  .new_value = added ? std::optional(label.name) : std::nullopt,
                  .params = json{{"related_id", label.id}, {"related_name", label.name}}.dump()});
}

// GET /labels-card/{environment}: `tags`, the environment's labels in order.
http::Response list(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository environments(*db);
  const EnvironmentAccess a = require_environment(
      *db, user, request, find_environment(environments, request.param("environment")));
  json tags = json::array();
  for (const auto& label : store::PipelineRepository(*db).labels(a.environment.id))
    tags.push_back(label_json(label));
  return http::Response::json({{"tags", std::move(tags)}});
}

// POST /label-card: `name`, `color` (default "#000"), `environment_id`; 201 `tag`. `sort` only
// says where the client made it; a new label goes at the end.
http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::int64_t environment_id = id_field(body, "environment_id");
  if (environment_id <= 0) {
    http::ValidationErrors errors;
    errors.add("environment_id", t(texts::kEnvironmentRequired));
    errors.throw_if_any();
  }
  const EnvironmentAccess a = environment_by_id(*db, user, request, environment_id);
  require_right(a, store::EnvironmentRole::kEdit, user);
  const LabelFields f = label_fields(body, t, kDefaultColour);
  store::Transaction tx(*db);
  const store::Label label =
      store::PipelineRepository(*db).create_label(a.environment.id, f.name, f.color);
  tx.commit();
  return http::Response::json(201,
                              {{"tag", label_json(label)}, {"message", t(texts::kLabelCreated)}});
}

// PUT /label-card/{label}: `name`, `color` (kept when absent); `environment_id`, when sent, must
// be the label's own. The cards carrying it are announced again.
http::Response update(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const LabelAccess a = label_to_change(*db, user, request);
  const LabelFields f = label_fields(body, t, a.label.color);
  if (const auto sent = nullable_id_field(body, "environment_id");
      sent && *sent != a.label.environment_id) {
    http::ValidationErrors errors;
    errors.add("environment_id", t(texts::kLabelOtherEnvironment));
    errors.throw_if_any();
  }
  store::LabelRepository labels(*db);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  labels.rename(a.label.id, f.name, f.color);
  for (const std::int64_t card_id : labels.cards_with(a.label.id))
    announce_card(*db, events, card_id, user.id);
  tx.commit();
  events.publish();
  const store::Label saved = labels.by_id(a.label.id).value_or(a.label);
  return http::Response::json({{"tag", label_json(saved)}, {"message", t(texts::kLabelUpdated)}});
}

// DELETE /label-card/{label}: the label goes, and with it every card's association (each card
// gets its "removed label" line).
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const LabelAccess a = label_to_change(*db, user, request);
  store::LabelRepository labels(*db);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  const auto cards = labels.cards_with(a.label.id);
  for (const std::int64_t card_id : cards)
    label_history(*db, events, card_id, user.id, false, a.label);
  labels.remove(a.label.id);
  for (const std::int64_t card_id : cards) announce_card(*db, events, card_id, user.id);
  tx.commit();
  events.publish();
  return http::Response::json({{"id", a.label.id}, {"message", t(texts::kLabelDeleted)}});
}

// POST /label-card-active: `label_card_id`, `card_id`, `active` (1, the default; 0 switches it
// off). The label must belong to one of the card's environments. Switching on a label the card
// already carries answers the association again and writes nothing. `label_card_active` (the
// association, null when switched off) and `card`.
http::Response activate(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess card = require_card_change(*db, user, request, id_field(body, "card_id"));
  const std::int64_t label_id = id_field(body, "label_card_id");
  store::LabelRepository labels(*db);
  const auto label = label_id > 0 ? labels.by_id(label_id) : std::nullopt;
  bool shown_there = false;
  if (label) {
    for (const auto& e : card.environments)
      shown_there = shown_there || e.environment.id == label->environment_id;
  }
  if (!label || !shown_there) {
    http::ValidationErrors errors;
    errors.add("label_card_id", t(label ? texts::kLabelOtherEnvironment : texts::kLabelNotFound));
    errors.throw_if_any();
  }
  const bool on = flag_field(body, "active").value_or(true);
  const auto existing = labels.association_of(card.card.id, label->id);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  json association = nullptr;
  if (on) {
    association = label_association_json(labels.associate(card.card.id, label->id));
    if (!existing) label_history(*db, events, card.card.id, user.id, true, *label);
  } else if (existing) {
    labels.dissociate(existing->id);
    label_history(*db, events, card.card.id, user.id, false, *label);
  }
  if (on != existing.has_value()) announce_card(*db, events, card.card.id, user.id);
  tx.commit();
  events.publish();
  return http::Response::json(
      on && !existing ? 201 : 200,
      {{"label_card_active", association},
       {"card", card_record(*db, store::CardRepository(*db).by_id(card.card.id).value_or(card.card),
                            RelatedCards(*db, user, card.enterprise_id()))},
       {"message", t(on ? texts::kLabelActivated : texts::kLabelRemoved)}});
}

// DELETE /label-card-active/{association}: switches the label off for its card; the label stays.
http::Response deactivate(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::LabelRepository labels(*db);
  const std::int64_t id = parse_id(request.param("association"));
  const auto association = id > 0 ? labels.association(id) : std::nullopt;
  if (!association) throw http::HttpError(404, t(texts::kAssociationNotFound));
  const CardAccess card = require_card_change(*db, user, request, association->card_id);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  labels.dissociate(association->id);
  label_history(*db, events, card.card.id, user.id, false, association->label);
  announce_card(*db, events, card.card.id, user.id);
  tx.commit();
  events.publish();
  return http::Response::json(
      {{"id", association->id},
       {"card", card_record(*db, store::CardRepository(*db).by_id(card.card.id).value_or(card.card),
                            RelatedCards(*db, user, card.enterprise_id()))},
       {"message", t(texts::kLabelRemoved)}});
}

}  // namespace

void register_card_labels(http::Router& router, ServiceContext& ctx) {
  router.get("/api/labels-card/{environment}", handler(ctx, list));
  router.post("/api/label-card", handler(ctx, create));
  router.put("/api/label-card/{label}", handler(ctx, update));
  router.del("/api/label-card/{label}", handler(ctx, remove));
  router.post("/api/label-card-active", handler(ctx, activate));
  router.del("/api/label-card-active/{association}", handler(ctx, deactivate));
}

}  // namespace vorn::api
