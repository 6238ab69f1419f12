// The card detail's reads: the whole card with its custom fields and its trail of parent cards,
// the card's history, and the people who can be mentioned on an environment's cards.
#include "api/card_detail/card_detail.hpp"

#include <algorithm>
#include <set>

#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/environments/environment_access.hpp"
#include "api/inputs/inputs.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/url.hpp"
#include "store/cards.hpp"
#include "store/history.hpp"
#include "store/members.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// The card of the path: a uuid (URL-encoded or not) or a numeric id.
CardAccess card_of_path(store::Connection& db, const store::User& user,
                        const http::Request& request) {
  const std::string named =
      trimmed(http::percent_decode(request.param("card"), false).value_or(""));
  std::int64_t id = parse_id(named);
  if (id == 0 && is_uuid_text(named)) {
    const auto card = store::CardRepository(db).by_uuid(named);
    id = card ? card->id : 0;
  }
  return require_card(db, user, request, id);
}

json card_reference(const store::Card& card) {
  return {{"id", card.id},
          {"uuid", card.uuid},
          {"title", card.title},
          {"name", card.title},
          {"type", "card"}};
}

// The trail above the card: the environment it is shown in, then its ancestors, top-level first.
json breadcrumb_of(store::Connection& db, const CardAccess& a) {
  json trail = json::array();
  if (!a.environments.empty()) {
    const auto& e = a.environments.front().environment;
    trail.push_back({{"id", e.id}, {"name", e.name}, {"type", "environment"}});
  } else {
    trail.push_back({{"id", nullptr}, {"name", ""}, {"type", "private"}});
  }
  for (const auto& ancestor : store::CardRepository(db).ancestors(a.card))
    trail.push_back(card_reference(ancestor));
  return trail;
}

// The caller's right on the card, so the detail can show its fields read-only before anyone tries
// a change: the best right among the environments of the card's placements that the caller sees
// (the organisation's owner and managers hold every right there; a private card is its owner's
// alone), and the environment that gives it. Changes are still checked one by one
// (CardAccess::may_change), with the same rule.
json permission_of(const CardAccess& a) {
  if (a.private_owner || a.environments.empty()) {
    const auto right =
        a.private_owner ? store::EnvironmentRole::kOwner : store::EnvironmentRole::kView;
    return {{"role_environment", store::environment_role_name(right)}, {"environment_id", nullptr}};
  }
  const auto right_in = [](const EnvironmentAccess& e) {
    return e.organisation_admin() ? store::EnvironmentRole::kOwner : e.right();
  };
  const EnvironmentAccess* best = &a.environments.front();
  for (const auto& e : a.environments)
    if (right_in(e) > right_in(*best)) best = &e;
  return {{"role_environment", store::environment_role_name(right_in(*best))},
          {"environment_id", best->environment.id}};
}

// GET /card/v2/{uuid}: `card` (the whole record; its placements as `card_pivots`, those the
// caller sees as `card_pivots_filtered`), `breadcrumb`, `permission` (the caller's right on the
// card: `role_environment`, `environment_id`), and from the custom fields `environment_inputs`,
// `content_inputs` and `files` (api/inputs).
http::Response detail(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = card_of_path(*db, user, request);
  const RelatedCards related(*db, user, a.enterprise_id());
  json card = card_record(*db, a.card, related);
  std::set<std::int64_t> visible;
  for (const auto& e : a.environments) visible.insert(e.environment.id);
  json filtered = json::array();
  for (const auto& placement : card["card_pivots"])
    if (visible.contains(placement.value("environment_id", std::int64_t{0})))
      filtered.push_back(placement);
  card["card_pivots_filtered"] = filtered;
  json reply = {
      {"card", card}, {"breadcrumb", breadcrumb_of(*db, a)}, {"permission", permission_of(a)}};
  add_card_fields(*db, a, related, reply);
  return http::Response::json(reply);
}

// GET /card/{uuid}/history: `history`, every line of the card, newest first, each with who made
// it and the values its wording needs; `total`.
http::Response history(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = card_of_path(*db, user, request);
  auto entries = store::HistoryRepository(*db).of_card(a.card.id);
  RelatedCards(*db, user, a.enterprise_id()).mask(entries);
  std::reverse(entries.begin(), entries.end());
  json list = json::array();
  for (const auto& entry : entries) list.push_back(history_entry_json(entry));
  const auto total = list.size();
  return http::Response::json({{"history", std::move(list)}, {"total", total}});
}

// GET /environment/{environment}/mentionable-users: `users`, the organisation's members who may
// see the environment (`id`, `name`, `alias`, `email`, photo and avatar colours), by name.
http::Response mentionable_users(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::EnvironmentRepository environments(*db);
  const EnvironmentAccess a = require_environment(
      *db, user, request, find_environment(environments, request.param("environment")));
  std::map<std::int64_t, store::EnvironmentRole> given;
  for (const auto& member : environments.members(a.environment.id))
    given[member.user.id] = member.role;
  json users = json::array();
  auto members = store::MemberRepository(*db).of_enterprise(a.environment.enterprise_id);
  std::sort(members.begin(), members.end(),
            [](const auto& x, const auto& y) { return x.user.name < y.user.name; });
  for (const auto& member : members) {
    const auto right = given.find(member.user.id);
    const auto membership = right == given.end() ? std::nullopt : std::optional(right->second);
    const store::Role role =
        member.user.id == a.organisation.enterprise.user_id ? store::Role::kOwner : member.role;
    if (!may_see(a.environment, role, membership)) continue;
    json entry = board_user_json(member.user);
    entry["alias"] = member.user.name;
    users.push_back(std::move(entry));
  }
  return http::Response::json({{"users", users}, {"data", users}});
}

}  // namespace

void register_card_detail(http::Router& router, ServiceContext& ctx) {
  router.get("/api/card/v2/{card}", handler(ctx, detail));
  router.get("/api/card/{card}/history", handler(ctx, history));
  router.get("/api/environment/{environment}/mentionable-users", handler(ctx, mentionable_users));
  register_card_labels(router, ctx);
  register_panel_preferences(router, ctx);
}

}  // namespace vorn::api
