// How the card detail opens for the caller: per environment (PUT /environment/preferences) and,
// outside environments, per area of the organisation (GET/PUT /enterprise/preferences).
//
// Bodies: the client wraps what it sends in `body` — `{"body": {"card_painel_size": "modal"}}`
// for an environment, `{"body": {"my_tasks_style": {"card_painel_size": "full"}, …}}` for the
// organisation. The bare forms (`{"card_painel_size": …}`, the map itself, or the map under
// `preferences`) are read the same way. The environment is `environment_id` when sent, else the
// `X-Environment-Id` scope header; the organisation `enterprise_id`, else `X-Enterprise-Id`.
#include "store/panel_preferences.hpp"

#include <array>

#include "api/card_detail/card_detail.hpp"
#include "api/card_detail/card_detail_texts.hpp"
#include "api/environments/environment_access.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = card_detail_texts;

constexpr std::array<const char*, 4> kAreas = {"my_calendar_style", "my_tasks_style",
                                               "my_notes_style", "chats_style"};
constexpr const char* kDefaultSize = "sidebar";

bool is_panel_size(const json& value) {
  return value.is_string() && (value == "sidebar" || value == "modal" || value == "full");
}

// What was sent: the `body` wrapper's content, else `preferences`', else the body itself.
json unwrapped(const json& body) {
  for (const char* wrapper : {"body", "preferences"}) {
    const auto it = body.find(wrapper);
    if (it != body.end() && it->is_object()) return *it;
  }
  return body.is_object() ? body : json::object();
}

// The size of one entry: `{card_painel_size: …}` or the bare text; nothing when unusable.
std::optional<std::string> size_of(const json& entry) {
  const json& value = entry.is_object() ? entry.value("card_painel_size", json()) : entry;
  if (!is_panel_size(value)) return std::nullopt;
  return value.get<std::string>();
}

// Every area with its size (stored, else the default), and the same map under `preferences`.
json preferences_reply(const json& stored) {
  json map = json::object();
  for (const char* area : kAreas) {
    const auto it = stored.find(area);
    const auto size = it == stored.end() ? std::nullopt : size_of(*it);
    map[area] = {{"card_painel_size", size.value_or(kDefaultSize)}};
  }
  json reply = map;
  reply["preferences"] = map;
  return reply;
}

// PUT /environment/preferences: `card_painel_size` for the caller in the environment (who must
// see it); answers `card_painel_size` and `environment_id`.
http::Response save_environment(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const json sent = unwrapped(body);
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  std::optional<std::int64_t> id = nullable_id_field(sent, "environment_id");
  if (!id) id = nullable_id_field(body, "environment_id");
  store::EnvironmentRepository environments(*db);
  std::optional<store::Environment> environment;
  if (id) {
    environment = *id > 0 ? environments.by_id(*id) : std::nullopt;
  } else {
    const std::string scope = trimmed(request.header("x-environment-id"));
    if (scope.empty()) {
      http::ValidationErrors errors;
      errors.add("environment_id", t(texts::kEnvironmentRequired));
      errors.throw_if_any();
    }
    environment = find_environment(environments, scope);
  }
  const EnvironmentAccess a = require_environment(*db, user, request, environment);
  const auto size = size_of(sent.value("card_painel_size", json()));
  if (!size) {
    http::ValidationErrors errors;
    errors.add("card_painel_size", t(texts::kPanelSize));
    errors.throw_if_any();
  }
  store::PanelPreferenceRepository(*db).set_environment(a.environment.id, user.id, *size);
  return http::Response::json({{"environment_id", a.environment.id},
                               {"card_painel_size", *size},
                               {"message", t(texts::kPreferencesSaved)}});
}

Access organisation_of(store::Connection& db, const store::User& user, const http::Request& request,
                       const json& body) {
  std::optional<std::int64_t> id;
  if (const auto query = request.query_value("enterprise_id"))
    id = parse_id(*query);
  else
    id = nullable_id_field(body, "enterprise_id");
  return require_scope_organisation(db, user, request, id);
}

// GET /enterprise/preferences: the four areas, each `{card_painel_size}` ("sidebar" unless set).
http::Response show_enterprise(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access org = organisation_of(*db, user, request, json::object());
  return http::Response::json(preferences_reply(
      store::PanelPreferenceRepository(*db).enterprise(org.enterprise.id, user.id)));
}

// PUT /enterprise/preferences: the areas sent replace the stored ones (others are kept, unknown
// names ignored); a size outside "sidebar", "modal", "full" refuses the whole request.
http::Response save_enterprise(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const json sent = unwrapped(body);
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access org = organisation_of(*db, user, request, body);
  store::PanelPreferenceRepository preferences(*db);
  json stored = preferences.enterprise(org.enterprise.id, user.id);
  http::ValidationErrors errors;
  for (const char* area : kAreas) {
    const auto it = sent.find(area);
    if (it == sent.end()) continue;
    if (const auto size = size_of(*it))
      stored[area] = {{"card_painel_size", *size}};
    else
      errors.add(area, t(texts::kPanelSize));
  }
  errors.throw_if_any();
  preferences.set_enterprise(org.enterprise.id, user.id, stored);
  json reply = preferences_reply(stored);
  reply["message"] = t(texts::kPreferencesSaved);
  return http::Response::json(reply);
}

}  // namespace

void register_panel_preferences(http::Router& router, ServiceContext& ctx) {
  router.put("/api/environment/preferences", handler(ctx, save_environment));
  router.get("/api/enterprise/preferences", handler(ctx, show_enterprise));
  router.put("/api/enterprise/preferences", handler(ctx, save_enterprise));
}

}  // namespace vorn::api
