/*
 * Serves two routes through which a user reads and switches on their own views of an environment.
 * Each handler takes a database connection, resolves the user, then passes the environment it
 * looked up through require_environment before touching the view rows. Both answer with the
 * caller's list from views_of, so a client gets the same viewPipelines shape after a read and
 * after a write.
 */
#include "api/views/views.hpp"

#include "api/environments/environment_access.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

json view_json(const store::ViewPipeline& v) {
  return {{"id", v.id},
          {"all_view_id", v.all_view_id},
          {"user_id", v.user_id},
          {"environment_id", v.environment_id}};
}

// The list starts as an explicit array, so a user with no views gets [] and not the null of a
// default json value.
json views_of(store::Connection& db, std::int64_t environment_id, std::int64_t user_id) {
  json list = json::array();
  for (const auto& v : store::EnvironmentRepository(db).views(environment_id, user_id))
    list.push_back(view_json(v));
  return list;
}

// The caller's switched-on views of the environment: `viewPipelines`.
http::Response list(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository repo(*db);
  const EnvironmentAccess a =
      require_environment(*db, user, request, find_environment(repo, request.param("environment")));
  return http::Response::json({{"viewPipelines", views_of(*db, a.environment.id, user.id)}});
}

// Switches a view on for the caller: `all_view_id` (1–4, number or text), `environment_id`,
// `user_id` (the caller's own).
http::Response enable(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::int64_t view = id_field(body, "all_view_id");
  const std::int64_t environment_id = id_field(body, "environment_id");
  const std::int64_t named_user = id_field(body, "user_id");
  http::ValidationErrors errors;
  auto invalid = [&](const char* field) {
    errors.add(field, t(organisation_texts::kInvalidField, {{"field", field}}));
  };
  // The range is checked on the 64-bit value because it is narrowed to int further down, where
  // 4294967297 would arrive as 1.
  if (view < 1 || view > 4) invalid("all_view_id");
  if (environment_id <= 0) invalid("environment_id");
  // An id of 0 passes; the write below uses the signed-in user's id either way.
  if (named_user != 0 && named_user != user.id) invalid("user_id");
  // Field problems are collected so that one reply can name several; no environment is looked up
  // until they are cleared.
  errors.throw_if_any();
  const EnvironmentAccess a = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(environment_id));
  store::EnvironmentRepository(*db).enable_view(a.environment.id, user.id, static_cast<int>(view));
  return http::Response::json(201, {{"viewPipelines", views_of(*db, a.environment.id, user.id)},
                                    {"message", t(environment_texts::kViewEnabled)}});
}

}  // namespace

void register_views(http::Router& router, ServiceContext& ctx) {
  router.get("/api/view-pipeline-user/{environment}/environment", handler(ctx, list));
  router.post("/api/view-pipeline-user", handler(ctx, enable));
}

}  // namespace vorn::api
