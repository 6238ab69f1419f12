/*
 * Serves the HTTP requests that list and change the columns of an environment. A handler takes a
 * database connection, resolves the user, then finds the environment or column and checks the
 * caller's access to it. Field errors are gathered in a ValidationErrors and raised together
 * before anything is written. Changes go through PipelineRepository, and only after the write, or
 * its commit where there is a transaction, is the event announced on the environment's live
 * channel. The reply comes last and carries a message in the user's wording.
 */
#include "api/pipelines/pipelines.hpp"

#include "api/environments/environment_access.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/live/live_events.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/pipelines/pipeline_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/column_cards.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = pipeline_texts;

// Both limits are compared with std::string::size(), which counts bytes, not letters: in UTF-8 "ã"
// takes two, so a name of 128 such letters is 256 bytes and is refused.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxPhoto = 255;

std::string invalid(const Texts& t, std::string_view field) {
  return t(organisation_texts::kInvalidField, {{"field", field}});
}

// The column of the path and the caller's access to its environment: 404 for an unknown column
// or one in the trash, then the environment's own checks and the right the request needs.
struct ColumnAccess {
  store::Pipeline column;
  EnvironmentAccess environment;
};
ColumnAccess column_named(store::Connection& db, const store::User& user,
                          const http::Request& request, const Texts& t,
                          store::EnvironmentRole minimum) {
  const std::int64_t id = parse_id(request.param("pipeline"));
  // An id that is not positive skips the query and ends in the same 404 as an unknown column.
  auto column = id > 0 ? store::PipelineRepository(db).by_id(id) : std::nullopt;
  if (!column || column->deleted_at) throw http::HttpError(404, t(texts::kNotFound));
  // The environment is found through the column's own row, not through anything the request says
  // about it, so the right checked below belongs to the environment that really holds the column.
  EnvironmentAccess access = require_environment(
      db, user, request, store::EnvironmentRepository(db).by_id(column->environment_id));
  require_right(access, minimum, user);
  return {std::move(*column), std::move(access)};
}

// Ids a body may carry beside the column's: when sent they must be the column's own.
void check_owner_ids(const json& body, const store::Pipeline& column, const Texts& t,
                     http::ValidationErrors& errors) {
  for (const auto& [field, own] : {std::pair{"enterprise_id", column.enterprise_id},
                                   {"environment_id", column.environment_id}}) {
    // Only a value that was sent is compared. For a column of enterprise 4, a body with 4 or
    // without the field passes, and one with 5 adds an error on `enterprise_id`.
    const auto sent = nullable_id_field(body, field);
    if (sent && *sent != own) errors.add(field, invalid(t, field));
  }
}

// Call this once the change is stored, since receivers may act on the event at once. `data` is
// taken by value, so adding to it here leaves the caller's JSON as it was.
void announce(ServiceContext& ctx, const http::Request& request, const store::Pipeline& column,
              const std::string& event, json data, std::int64_t actor_id) {
  LiveEvents events(ctx.broadcaster(), request);
  // Set here for every event, so callers need not put the environment in their data.
  data["environment_id"] = column.environment_id;
  events.add(environment_channel(column.enterprise_id, column.environment_id), event,
             std::move(data), actor_id);
  events.publish();
}

// The column as it now is, announced to the environment's other windows.
http::Response changed_reply(ServiceContext& ctx, const http::Request& request,
                             store::Connection& db, std::int64_t id, const store::User& user,
                             const std::string& message) {
  // The row is read again after the write, so the event and the reply both show what is stored and
  // not what the request asked for.
  const store::Pipeline column =
      store::required(store::PipelineRepository(db).by_id(id), "the column");
  announce(ctx, request, column, "pipeline.updated", {{"pipeline", pipeline_json(column)}},
           user.id);
  return http::Response::json({{"pipeline", pipeline_json(column)}, {"message", message}});
}

json columns_json(store::Connection& db, std::int64_t environment_id, bool with_counts) {
  store::PipelineRepository pipelines(db);
  // The counts of the whole environment are fetched in one call before the loop, which then only
  // looks them up. Without `with_counts` that call is skipped and the records have no
  // `total_cards`.
  const auto counts =
      with_counts ? pipelines.card_counts(environment_id) : std::map<std::int64_t, std::int64_t>{};
  json list = json::array();
  for (const auto& p : pipelines.of_environment(environment_id)) {
    json record = pipeline_json(p);
    if (with_counts) {
      const auto it = counts.find(p.id);
      // A column missing from the map is reported with 0: with counts {7: 3}, column 7 gets 3 and
      // column 8 gets 0.
      record["total_cards"] = it == counts.end() ? 0 : it->second;
    }
    list.push_back(std::move(record));
  }
  return list;
}

// Every column of an environment, hidden ones too, in order, with `total_cards`. Needs "view".
http::Response list(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  // The path value is called `pipeline`, but here it identifies an environment; the other routes
  // with that name read a column id from it.
  const EnvironmentAccess a =
      require_environment(*db, user, request, find_environment(repo, request.param("pipeline")));
  return http::Response::json({{"pipelines", columns_json(*db, a.environment.id, true)}});
}

// Appends a column to an environment: `name`, `environment_id`, `color`, `hide`, `photo`
// (`enterprise_id`, when sent, must be the environment's). Needs "edit".
http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::int64_t environment_id = id_field(body, "environment_id");
  // This error is raised alone and early because the access check needs the environment; the
  // remaining fields are checked together further down.
  if (environment_id <= 0) {
    http::ValidationErrors errors;
    errors.add("environment_id", invalid(t, "environment_id"));
    errors.throw_if_any();
  }
  const EnvironmentAccess a = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(environment_id));
  // The right is checked before the other fields, so a caller who may not edit gets that refusal
  // and not a list of field errors.
  require_right(a, store::EnvironmentRole::kEdit, user);
  const std::string name = trimmed(string_field(body, "name"));
  const std::string color = trimmed(string_field(body, "color"));
  const std::string photo = trimmed(string_field(body, "photo"));
  const std::int64_t enterprise_id = id_field(body, "enterprise_id");
  // Empty text passes the name, colour and photo checks; they limit only what was actually given.
  http::ValidationErrors errors;
  if (name.size() > kMaxName) errors.add("name", invalid(t, "name"));
  if (!color.empty() && !is_hex_colour(color)) errors.add("color", invalid(t, "color"));
  if (photo.size() > kMaxPhoto) errors.add("photo", invalid(t, "photo"));
  // An id of 0 counts as not sent. Any other value must match the enterprise of the environment
  // loaded above.
  if (enterprise_id != 0 && enterprise_id != a.environment.enterprise_id)
    errors.add("enterprise_id", invalid(t, "enterprise_id"));
  errors.throw_if_any();
  // Both owner ids come from the loaded environment, never from the body. An empty photo is stored
  // as no value, and a column without a `hide` flag starts out visible.
  const store::Pipeline pipeline = store::PipelineRepository(*db).create(
      {a.environment.enterprise_id, a.environment.id, name, color,
       photo.empty() ? std::nullopt : std::optional(photo),
       flag_field(body, "hide").value_or(false)});
  announce(ctx, request, pipeline, "pipeline.created", {{"pipeline", pipeline_json(pipeline)}},
           user.id);
  return http::Response::json(201, {{"pipeline", pipeline_json(pipeline)},
                                    {"message", t(environment_texts::kColumnCreated)}});
}

// Renames, recolours or changes the icon: `name`, `color`, `photo` (left out: kept; null or
// empty: cleared). Needs "complete_access".
http::Response update(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ColumnAccess c =
      column_named(*db, user, request, t, store::EnvironmentRole::kCompleteAccess);
  http::ValidationErrors errors;
  check_owner_ids(body, c.column, t, errors);
  // The repository call below writes all three values at once, so they start as the stored ones
  // and a field left out of the body is written back unchanged.
  std::string name = c.column.name;
  std::string color = c.column.color;
  std::optional<std::string> photo = c.column.photo;
  // A null name is treated like one left out, whereas a null colour or photo goes on to replace
  // the stored value. The contains() test must come first: operator[] on a const json has no
  // defined result for a missing key.
  if (body.contains("name") && !body["name"].is_null()) {
    // A wrong type is recorded without stopping, so the other fields are still checked. Whatever
    // `name` then holds is not stored, because throw_if_any comes before the update.
    if (!body["name"].is_string()) errors.add("name", invalid(t, "name"));
    name = trimmed(string_field(body, "name"));
    if (name.size() > kMaxName) errors.add("name", invalid(t, "name"));
  }
  if (body.contains("color")) {
    if (!body["color"].is_null() && !body["color"].is_string())
      errors.add("color", invalid(t, "color"));
    color = trimmed(string_field(body, "color"));
    if (!color.empty() && !is_hex_colour(color)) errors.add("color", invalid(t, "color"));
  }
  if (body.contains("photo")) {
    if (!body["photo"].is_null() && !body["photo"].is_string())
      errors.add("photo", invalid(t, "photo"));
    const std::string text = trimmed(string_field(body, "photo"));
    if (text.size() > kMaxPhoto) errors.add("photo", invalid(t, "photo"));
    // Text that is empty after trimming becomes no value, so the stored photo is cleared instead
    // of being kept as an empty string.
    photo = text.empty() ? std::nullopt : std::optional(text);
  }
  errors.throw_if_any();
  store::PipelineRepository(*db).update(c.column.id, name, color, photo);
  return changed_reply(ctx, request, *db, c.column.id, user, t(texts::kUpdated));
}

// Moves the column to `sort`, a 0-based index among all columns of the environment, hidden ones
// counted. Needs "complete_access".
http::Response reorder(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ColumnAccess c =
      column_named(*db, user, request, t, store::EnvironmentRole::kCompleteAccess);
  http::ValidationErrors errors;
  check_owner_ids(body, c.column, t, errors);
  const auto index = index_field(body, "sort");
  // This tests whether an index was given, not its value, so 0, the first position, is accepted.
  if (!index) errors.add("sort", invalid(t, "sort"));
  errors.throw_if_any();
  {
    // The inner block ends the transaction before the columns are read back, so the order that is
    // announced and returned is the committed one.
    store::Transaction tx(*db);
    store::PipelineRepository(*db).move(c.column.id, *index);
    tx.commit();
  }
  const json order = columns_json(*db, c.column.environment_id, false);
  json brief = json::array();
  // The event carries just the id and position of each column, while the reply returns the full
  // records from the same reading.
  for (const auto& p : order) brief.push_back({{"id", p["id"]}, {"sort", p["sort"]}});
  announce(ctx, request, c.column, "pipelines.reordered", {{"pipelines", brief}}, user.id);
  return http::Response::json({{"pipelines", order}, {"message", t(texts::kMoved)}});
}

// `hide` 1 hides the column from the board, 0 shows it again. Needs "complete_access".
http::Response hide(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ColumnAccess c =
      column_named(*db, user, request, t, store::EnvironmentRole::kCompleteAccess);
  const auto hidden = flag_field(body, "hide");
  // Unlike in creation there is no default here: without a usable flag the request does not say
  // whether to hide or show, so it is refused.
  if (!hidden) {
    http::ValidationErrors errors;
    errors.add("hide", invalid(t, "hide"));
    errors.throw_if_any();
  }
  store::PipelineRepository(*db).set_hidden(c.column.id, *hidden);
  // The message follows the requested flag, so hiding an already hidden column still answers that
  // it was hidden.
  return changed_reply(ctx, request, *db, c.column.id, user,
                       t(*hidden ? texts::kHidden : texts::kShown));
}

// Puts the column in the trash. A column that still holds cards is refused (422): its cards are
// moved elsewhere first, so none disappears with it. Needs "complete_access".
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ColumnAccess c =
      column_named(*db, user, request, t, store::EnvironmentRole::kCompleteAccess);
  {
    // The count and the delete it permits share one transaction, so the check belongs to the same
    // unit of work as the change. Keep both inside this block.
    store::Transaction tx(*db);
    const std::int64_t held = store::ColumnCards(*db, {}).count(c.column.id);
    if (held > 0) {
      const std::string message = t(texts::kHoldsCards);
      // Throwing here skips the delete, the commit and the announcement. The message appears under
      // both `errors` and `error`, and `cards_count` gives the number found: a column with 3 cards
      // answers 422 with 3.
      throw http::HttpError(
          422, message,
          {{"errors", {{"pipeline", {message}}}},
           {"error", {{"fields", {{{"field", "pipeline"}, {"error", message}}}}}},
           {"cards_count", held}});
    }
    store::PipelineRepository(*db).soft_delete(c.column.id);
    tx.commit();
  }
  // `c.column` was read before the delete, which is enough because only its ids are used from here
  // on.
  announce(ctx, request, c.column, "pipeline.deleted", {{"pipeline_id", c.column.id}}, user.id);
  return http::Response::json({{"pipeline_id", c.column.id}, {"message", t(texts::kDeleted)}});
}

}  // namespace

// The HTTP method selects the handler where paths are equal: GET, PUT and DELETE on
// `/api/pipeline/{pipeline}` list, update and remove. Ordering and hiding have their own path
// segment.
void register_pipelines(http::Router& router, ServiceContext& ctx) {
  router.post("/api/pipeline", handler(ctx, create));
  router.get("/api/pipeline/{pipeline}", handler(ctx, list));
  router.put("/api/pipeline/{pipeline}", handler(ctx, update));
  router.del("/api/pipeline/{pipeline}", handler(ctx, remove));
  router.post("/api/pipeline/order/{pipeline}", handler(ctx, reorder));
  router.put("/api/pipeline/hide/{pipeline}", handler(ctx, hide));
}

}  // namespace vorn::api
