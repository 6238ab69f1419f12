// Finding the card a relation field points at: across the environments of the organisation the
// caller sees, or in the field's target environment; in columns that show members only their own
// cards, only the caller's cards (unless they see those columns whole).
#include "api/environments/environment_access.hpp"
#include "api/inputs/field_rules.hpp"
#include "api/inputs/input_routes.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/paging.hpp"
#include "store/inputs.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Both handlers pass these two to the paging reader as page size and upper limit, so the two
// routes page alike.
constexpr std::int64_t kPerPage = 20;
constexpr std::int64_t kMaxPerPage = 50;
constexpr std::size_t kMaxTermLength = 200;

// Trimming comes before the cut, so surrounding blanks don't use up the limit: 3 spaces followed
// by 210 letters give the first 200 letters. A missing parameter becomes an empty term, which is
// still passed to the search rather than rejected.
std::string search_term(const http::Request& request) {
  std::string term = trimmed(request.query_value("searchTerm").value_or(""));
  if (term.size() > kMaxTermLength) term.resize(kMaxTermLength);
  return term;
}

// One environment the caller sees.
store::InputRepository::RelationScope place_of(const EnvironmentAccess& a,
                                               const store::User& user) {
  store::InputRepository::RelationScope scope{.environment_ids = {a.environment.id},
                                              .reader_id = user.id};
  if (a.has_at_least(store::EnvironmentRole::kCompleteAccess))
    scope.whole_columns.push_back(a.environment.id);
  return scope;
}

// The places searched: the environment named by `environment_id` (which the caller must see),
// else every environment of the scope organisation the caller sees.
store::InputRepository::RelationScope searched_places(store::Connection& db,
                                                      const store::User& user,
                                                      const http::Request& request) {
  store::InputRepository::RelationScope scope{.reader_id = user.id};
  const auto named = request.query_value("environment_id");
  if (named && !is_cleared_value(*named)) {
    store::EnvironmentRepository repo(db);
    return place_of(require_environment(db, user, request, find_environment(repo, trimmed(*named))),
                    user);
  }
  const Access organisation = require_scope_organisation(db, user, request, std::nullopt);
  const VisibleEnvironments visible = visible_environments(db, user, organisation);
  for (const auto& e : visible.list) scope.environment_ids.push_back(e.id);
  for (const std::int64_t id : visible.ids_with_columns_whole()) scope.whole_columns.push_back(id);
  return scope;
}

// The photo is taken as JSON rather than as a string so that a caller can pass null for a missing
// one, as is done for pipelines.
json place_json(std::int64_t id, const std::string& name, const json& photo,
                const std::string& colour) {
  return {{"id", id}, {"name", name}, {"photo", photo}, {"color", colour}};
}

// `data`: cards with `id`, `uuid`, `title`, `environment` and `pipeline` (each `id`, `name`,
// `photo`, `color`), paged by `page`.
http::Response relation_cards(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto places = searched_places(*db, user, request);
  const http::PageRequest page = http::page_request(request, kPerPage, kMaxPerPage);
  std::int64_t total = 0;
  const auto found = store::InputRepository(*db).relation_targets(
      places, search_term(request), page.offset(), page.per_page, total);
  json items = json::array();
  for (const auto& r : found) {
    items.push_back(
        {{"id", r.card_id},
         {"uuid", r.uuid},
         {"title", r.title},
         {"environment_id", r.environment.id},
         {"environment", place_json(r.environment.id, r.environment.name, r.environment.photo,
                                    r.environment.color)},
         {"pipeline", place_json(r.pipeline.id, r.pipeline.name,
                                 r.pipeline.photo ? json(*r.pipeline.photo) : json(nullptr),
                                 r.pipeline.color)}});
  }
  return http::Response::json(http::page_reply(std::move(items), page, total));
}

// `environment` with its `pipelines`, each with the page's matching `cards` (`id`, `uuid`,
// `title`), plus the paging of those cards.
http::Response environment_cards(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  const EnvironmentAccess a =
      require_environment(*db, user, request, find_environment(repo, request.param("environment")));
  const http::PageRequest page = http::page_request(request, kPerPage, kMaxPerPage);
  std::int64_t total = 0;
  const auto found = store::InputRepository(*db).relation_targets(
      place_of(a, user), search_term(request), page.offset(), page.per_page, total);
  json pipelines = json::array();
  for (const auto& column : store::PipelineRepository(*db).of_environment(a.environment.id)) {
    json cards = json::array();
    for (const auto& r : found)
      if (r.pipeline.id == column.id)
        cards.push_back({{"id", r.card_id}, {"uuid", r.uuid}, {"title", r.title}});
    json record = pipeline_json(column);
    record["cards"] = std::move(cards);
    pipelines.push_back(std::move(record));
  }
  json environment = environment_reference_json(a.environment);
  environment["photo"] = a.environment.photo;
  environment["color"] = a.environment.color;
  environment["pipelines"] = std::move(pipelines);
  json reply = http::page_reply(json::array(), page, total);
  reply.erase("data");
  reply["environment"] = std::move(environment);
  return http::Response::json(reply);
}

}  // namespace

void register_relation_search(http::Router& router, ServiceContext& ctx) {
  router.get("/api/relation-input/cards", handler(ctx, relation_cards));
  // The name in braces must stay the same as the one the handler reads with `request.param`.
  router.get("/api/pipeline/card-light/{environment}", handler(ctx, environment_cards));
}

}  // namespace vorn::api
