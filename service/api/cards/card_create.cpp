// Creating cards: in a column of an environment, under a card (subtasks and checklist items), and
// private cards of the caller.
#include "api/board/column_pages.hpp"
#include "api/cards/card_access.hpp"
#include "api/cards/card_input.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/cards/card_texts.hpp"
#include "api/notifications/card_notices.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Three handlers share one sequence: read the body, resolve the caller and their rights, collect
// field errors, and write only once no error is left. All three write through write_card, inside a
// transaction the handler opens and commits itself. Live events are queued during the write and
// published after the commit. The reply is built last, from the card that was stored.
constexpr std::int64_t kDefaultColumnPage = 20;
constexpr std::int64_t kMaxColumnPage = 100;

// `responsables`: ids of organisation members (a list of numbers or digit texts).
std::vector<std::int64_t> responsible_ids(store::Connection& db, const json& body,
                                          std::int64_t enterprise_id, const Texts& t,
                                          http::ValidationErrors& errors) {
  std::vector<std::int64_t> ids;
  const auto it = body.find("responsables");
  if (it == body.end() || it->is_null()) return ids;
  if (!it->is_array()) {
    errors.add("responsables", t(card_texts::kInvalidField, {{"field", "responsables"}}));
    return ids;
  }
  store::OrganisationRepository organisations(db);
  for (const auto& entry : *it) {
    // id_field reads a named field, so each bare entry is wrapped in a one-key object to go
    // through the same parsing as other ids.
    const std::int64_t id = id_field(json{{"id", entry}}, "id");
    // The range test comes first, so an id that cannot exist costs no membership query.
    if (id <= 0 || !organisations.is_member(id, enterprise_id)) {
      errors.add("responsables", t(card_texts::kNotEnterpriseMember));
      // One bad entry stops the loop and drops the ids gathered so far. The result then looks like
      // "nobody chosen", so the caller has to throw the collected errors before it writes.
      return {};
    }
    // Duplicates are dropped and the first order is kept: 7, 9, 7 gives 7, 9. Otherwise write_card
    // would add and notify the same member twice.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// Writes the card with its responsible members and history, and queues its event.
store::Card write_card(store::Connection& db, LiveEvents& events, const store::NewCard& input,
                       const std::vector<std::int64_t>& responsables) {
  // Neither commits nor publishes: the caller must have a transaction open, then commit and
  // publish, so that the card, its members and its history stand or fall together.
  store::CardRepository cards(db);
  const store::Card card = cards.create(input);
  for (const std::int64_t id : responsables) {
    cards.add_responsible(card.id, id);
    notify_card_assigned(db, events, card.enterprise_id, card.id, id, input.user_id);
  }
  append_history(db, events,
                 {.card_id = card.id,
                  .user_id = input.user_id,
                  .type = "created",
                  .field = "card",
                  .new_value = card.title});
  // The parent gets an entry of its own besides the child's "created" one. The params hold the
  // child's id and title, so the parent's history can point to it.
  if (card.parent_card_id) {
    append_history(db, events,
                   {.card_id = *card.parent_card_id,
                    .user_id = input.user_id,
                    .type = "add",
                    .field = card.checklist ? "checklist" : "subtask",
                    .new_value = card.title,
                    .params = json{{"related_id", card.id}, {"related_name", card.title}}.dump()});
  }
  card_event_after_commit(db, events, card.id, "card.created", input.user_id, {{"top", input.top}});
  return card;
}

// POST /card: `title`, `description`, `annotation`, `pipeline_id` and `environment_id` (a column
// of that environment), or `parent_card_id` (a subtask, or with `checklist` 1 a checklist item),
// `top`, `responsables`, `due_date` (`date` is derived from it), `priority`. A new card is
// pending: `date_conclusion` is not read (status changes go through PUT /card/finish). With
// `refresh_pipeline` the reply carries `pipeline_data`, the first `list_per_page` items of the
// card's column.
http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const auto parent_id = nullable_id_field(body, "parent_card_id");
  store::NewCard input;
  input.user_id = user.id;
  // The flag counts only together with a parent; on a card sent without one it is ignored.
  input.checklist = parent_id && flag_field(body, "checklist").value_or(false);
  input.top = flag_field(body, "top").value_or(false);
  CardFieldReader read(body, t);
  // These two stay empty when the card goes under a parent, and the refresh step near the end
  // relies on that.
  std::optional<EnvironmentAccess> environment;
  std::optional<store::Pipeline> column;
  if (parent_id) {
    // A parent id that is present but not positive is refused, not read as "no parent". The throw
    // comes at once because the steps below need a real parent.
    if (*parent_id <= 0) {
      read.invalid("parent_card_id");
      read.errors().throw_if_any();
    }
    // Adding a child counts as changing the parent, so the caller needs that right on it. The
    // organisation is then taken from the parent, not from the body.
    const CardAccess parent = require_card_change(*db, user, request, *parent_id);
    input.parent_card_id = parent.card.id;
    input.enterprise_id = parent.enterprise_id();
    // A parent may be on several environments; the first one is used. With none, environment_id
    // keeps its default.
    if (!parent.environments.empty())
      input.environment_id = parent.environments.front().environment.id;
  } else {
    const std::int64_t environment_id = id_field(body, "environment_id");
    if (environment_id <= 0) {
      read.invalid("environment_id");
      read.errors().throw_if_any();
    }
    environment = require_environment(*db, user, request,
                                      store::EnvironmentRepository(*db).by_id(environment_id));
    const EnvironmentAccess& a = *environment;
    require_right(a, store::EnvironmentRole::kEdit, user);
    input.environment_id = a.environment.id;
    input.enterprise_id = a.environment.enterprise_id;
    const std::int64_t pipeline_id = id_field(body, "pipeline_id");
    const auto pipeline = store::PipelineRepository(*db).by_id(pipeline_id);
    bool live = false;
    // Finding the column by id is not enough: it must also be listed among the columns of its own
    // environment. Looking there, and not in the requested environment, keeps "unknown" apart from
    // "belongs elsewhere".
    if (pipeline) {
      for (const auto& p : store::PipelineRepository(*db).of_environment(pipeline->environment_id))
        live = live || p.id == pipeline->id;
    }
    // For a request naming environment 5, a column listed in environment 6 gets the
    // other-environment message, while one that is missing or unlisted gets the unknown-column
    // message. These errors are only collected, so bad titles or dates are reported in the same
    // reply.
    if (!pipeline || !live)
      read.errors().add("pipeline_id", t(card_texts::kUnknownColumn));
    else if (pipeline->environment_id != a.environment.id)
      read.errors().add("pipeline_id", t(card_texts::kOtherEnvironmentColumn));
    else
      column = pipeline;
    if (column) input.pipeline_id = column->id;
  }
  // A new subtask or checklist row starts without a title; a card needs one.
  input.title = read.title(!parent_id).value.value_or("");
  // Only the value is taken from each reader: on a new card, a field left out and a field cleared
  // both mean empty.
  input.description = read.text("description").value;
  input.annotation = read.text("annotation").value;
  input.due_date = read.date("due_date").value;
  input.priority = read.priority().value;
  // Must follow the branches above, which set the organisation that membership is checked against.
  const auto responsables = responsible_ids(*db, body, input.enterprise_id, t, read.errors());
  // Last gate before the write; everything collected since the reader was made is thrown here.
  read.errors().throw_if_any();

  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  const store::Card card = write_card(*db, events, input, responsables);
  tx.commit();
  // Publishing waits for the commit, so listeners never hear of a card that was not stored. If
  // write_card throws, neither step is reached.
  events.publish();

  store::CardRepository cards(*db);
  const auto pivots = cards.pivots_of(card.id);
  const std::optional<store::CardPivot> pivot =
      pivots.empty() ? std::nullopt : std::optional(pivots.front());
  json reply = {{"card", card_item(*db, card, pivot, RelatedCards(*db, user, card.enterprise_id))},
                {"card_id", card.id},
                {"card_pivot_id", pivot ? json(pivot->id) : json(nullptr)},
                {"message", t(card_texts::kCreated)}};
  // A card under a parent has no environment or column set here, so it gets no pipeline_data even
  // when the flag is sent.
  if (pivot && environment && column && flag_field(body, "refresh_pipeline").value_or(false)) {
    // The first page of the column as the board reads it, the new card included.
    std::int64_t per_page = id_field(body, "list_per_page");
    // Sizes end up between 1 and 100: 0 becomes 20, and 250 is cut to 100 below.
    if (per_page <= 0) per_page = kDefaultColumnPage;
    ColumnPages pages(*db, *environment, user, {});
    const ColumnPage first = pages.by_number(*column, 1, std::min(per_page, kMaxColumnPage));
    reply["pipeline_data"] = {{"card_pivot", pages.replies({&first}).front()}};
  }
  return http::Response::json(201, reply);
}

// POST /card/create-private-card: `title`, `description`, `priority`, `date` (a day or empty),
// `enterprise_id`, `user_id` (the responsible member; the caller when absent). The card is the
// caller's alone.
http::Response create_private(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access org =
      require_scope_organisation(*db, user, request, nullable_id_field(body, "enterprise_id"));
  CardFieldReader read(body, t);
  store::NewCard input;
  input.enterprise_id = org.enterprise.id;
  input.user_id = user.id;
  input.is_private = true;
  input.title = read.title(true).value.value_or("");
  input.description = read.text("description").value;
  input.priority = read.priority().value;
  input.due_date = read.date("date").value;
  // user_id picks only the responsible member; the card's own user_id stays the caller. The
  // membership check below also runs when the caller is the fallback.
  std::int64_t responsible = id_field(body, "user_id");
  if (responsible <= 0) responsible = user.id;
  if (!store::OrganisationRepository(*db).is_member(responsible, org.enterprise.id))
    read.errors().add("user_id", t(card_texts::kNotEnterpriseMember));
  read.errors().throw_if_any();

  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  const store::Card card = write_card(*db, events, input, {responsible});
  tx.commit();
  events.publish();
  return http::Response::json(
      201, {{"card", card_record(*db, card, RelatedCards(*db, user, card.enterprise_id))},
            {"card_id", card.id},
            {"message", t(card_texts::kCreated)}});
}

// POST /card/{parent}/subtask: `title` ("" for a new row). Answers `subtask`.
http::Response create_subtask(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess parent =
      require_card_change(*db, user, request, parse_id(request.param("card")));
  CardFieldReader read(body, t);
  store::NewCard input;
  // Only the title comes from the body; the organisation and parent come from the card in the
  // path, once the caller's right to change it is established.
  input.enterprise_id = parent.enterprise_id();
  input.user_id = user.id;
  input.parent_card_id = parent.card.id;
  input.title = read.title(false).value.value_or("");
  read.errors().throw_if_any();

  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  // The empty list means nobody is assigned and no assignment notice goes out, but the parent
  // still gets its history entry.
  const store::Card card = write_card(*db, events, input, {});
  tx.commit();
  events.publish();
  return http::Response::json(
      201, {{"subtask", card_record(*db, card, RelatedCards(*db, user, card.enterprise_id))},
            {"message", t(card_texts::kCreated)}});
}

}  // namespace

// The literal private-card path has one segment after /api/card and the subtask path has two, so
// they cannot match the same request.
void register_card_creation(http::Router& router, ServiceContext& ctx) {
  router.post("/api/card", handler(ctx, create));
  router.post("/api/card/create-private-card", handler(ctx, create_private));
  router.post("/api/card/{card}/subtask", handler(ctx, create_subtask));
}

}  // namespace vorn::api
