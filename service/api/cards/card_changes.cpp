// Changing a card's fields: the whole edit, the annotation, the rich body, the status, the
// priority and the dates.
#include <functional>

#include "api/cards/card_access.hpp"
#include "api/cards/card_input.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/cards/card_texts.hpp"
#include "api/cards/card_update.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
// What a change sees besides the card it changes.
struct ChangeInput {
  store::Connection& db;
  const Texts& t;
  const json& body;
  const CardAccess& access;
  CardFieldReader& read;
};
using Change = std::function<void(store::Card&, ChangeInput&)>;

// The card named by the path's {card}, else by the body's `card_id`.
std::int64_t card_named(const http::Request& request, const json& body) {
  const std::int64_t from_path = parse_id(request.param("card"));
  return from_path > 0 ? from_path : id_field(body, "card_id");
}

// Reads the body, applies `change` to a copy of the card the caller may change, refuses the
// whole request on any bad field, else saves what changed and answers the fresh record.
http::Response change_card(ServiceContext& ctx, http::Request& request, const Change& change) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, card_named(request, body));
  CardFieldReader read(body, t);
  store::Card after = a.card;
  ChangeInput input{*db, t, body, a, read};
  change(after, input);
  read.errors().throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  save_card_changes(*db, events, user.id, a.card, after);
  tx.commit();
  events.publish();
  const auto fresh = store::CardRepository(*db).by_id(a.card.id);
  return http::Response::json({{"card", card_record(*db, fresh.value_or(after),
                                                    RelatedCards(*db, user, a.enterprise_id()))},
                               {"message", t(card_texts::kUpdated)}});
}

template <typename T>
void set_field(const FieldChange<T>& change, std::optional<T>& member) {
  if (change.present) member = change.value;
}

void set_due_date(store::Card& card, const FieldChange<std::string>& due) {
  if (!due.present) return;
  card.due_date = due.value;
  card.date = due.value ? std::optional(due.value->substr(0, 10)) : std::nullopt;
}

// A child's own column must be one of its top-level card's environments.
void check_child_column(store::Connection& db, const CardAccess& a, std::int64_t pipeline_id,
                        const Texts& t, CardFieldReader& read) {
  const auto pipeline = store::PipelineRepository(db).by_id(pipeline_id);
  if (!pipeline) {
    read.errors().add("pipeline_id", t(card_texts::kUnknownColumn));
    return;
  }
  for (const auto& e : a.environments)
    if (e.environment.id == pipeline->environment_id) return;
  read.errors().add("pipeline_id", t(card_texts::kOtherEnvironmentColumn));
}

// PUT /card/{card}: `title`, `description`, `email`, `phone`, `priority`, `date_conclusion`,
// `date`, `due_date`, `sort`, and for a subtask its own `pipeline_id`. Fields left out stay.
// The column of a placed card changes through the board's move; a parent through
// PUT /task/move-subtask.
http::Response update(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    const auto title = read.title(false);
    if (title.present && title.value) {
      if (title.value->empty() && !card.parent_card_id)
        read.errors().add("title", in.t(card_texts::kTitleRequired));
      else
        card.title = *title.value;
    }
    set_field(read.text("description"), card.description);
    set_field(read.text("email", 255), card.email);
    set_field(read.text("phone", 64), card.phone);
    set_field(read.priority(), card.priority);
    set_field(read.date("date_conclusion"), card.date_conclusion);
    const auto due = read.date("due_date");
    if (due.present) {
      set_due_date(card, due);
    } else if (const auto day = read.date("date"); day.present) {
      card.date = day.value ? std::optional(day.value->substr(0, 10)) : std::nullopt;
    }
    if (const auto it = in.body.find("sort"); it != in.body.end() && it->is_number())
      card.sort = it->get<double>();
    if (card.parent_card_id) {
      const auto pipeline = nullable_id_field(in.body, "pipeline_id");
      if (pipeline && *pipeline > 0) {
        check_child_column(in.db, in.access, *pipeline, in.t, read);
        card.pipeline_id = *pipeline;
      }
    }
  });
}

// PUT /card/annotation: `card_id`, `annotation`.
http::Response annotation(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    set_field(read.text("annotation"), card.annotation);
  });
}

// PUT /card/content: `card_id`, `content` (the JSON text of the rich body).
http::Response content(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    const auto text = read.text("content", 1 << 20);
    if (!text.present) return;
    if (text.value && !text.value->empty() && !json::accept(*text.value)) {
      read.invalid("content");
      return;
    }
    card.content = text.value.value_or("");
  });
}

// PUT /card/finish: `card_id`, `date_conclusion` and `progress` (each an instant or null):
// pending is both null, in progress only `progress`, completed `date_conclusion`.
http::Response finish(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    const auto done = read.date("date_conclusion");
    const auto progress = read.date("progress");
    card.date_conclusion = done.value;
    card.progress = progress.value;
  });
}

// PUT /card/priority: `card_id`, `priority` (a value or null to clear).
http::Response priority(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    const auto value = read.priority();
    card.priority = value.value;
  });
}

// PUT /card/{card}/subtask/update-dates: `start_date`, `end_date`, `date`, `due_date` (each an
// instant, a day, or null). `date` is the day of `due_date` when that is sent.
http::Response dates(ServiceContext& ctx, http::Request& request) {
  return change_card(ctx, request, [](store::Card& card, ChangeInput& in) {
    CardFieldReader& read = in.read;
    set_field(read.date("start_date"), card.start_date);
    set_field(read.date("end_date"), card.end_date);
    const auto day = read.date("date");
    const auto due = read.date("due_date");
    if (due.present) {
      set_due_date(card, due);
    } else if (day.present) {
      card.date = day.value ? std::optional(day.value->substr(0, 10)) : std::nullopt;
    }
  });
}

}  // namespace

void register_card_changes(http::Router& router, ServiceContext& ctx) {
  router.put("/api/card/annotation", handler(ctx, annotation));
  router.put("/api/card/content", handler(ctx, content));
  router.put("/api/card/finish", handler(ctx, finish));
  router.put("/api/card/priority", handler(ctx, priority));
  router.put("/api/card/{card}", handler(ctx, update));
  router.put("/api/card/{card}/subtask/update-dates", handler(ctx, dates));
}

}  // namespace vorn::api
