/*
 * Keeps track of which organisation a user works in and tells the client about it. Two values are
 * stored for a user: the current organisation by id, written on a switch, and the last one by
 * uuid, written on a switch and by the presence report. Both are written after a membership check.
 * Reading relies on the last one and checks it again, since the user may have left or the
 * organisation may have been deleted in the meantime.
 */
#include "api/current_organisation/current_organisation.hpp"

#include "api/accounts/user_json.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/organisations/membership.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = organisation_texts;

// The last organisation the user worked in, only while it is still theirs and live.
json last_enterprise_reply(store::OrganisationRepository& repo, const store::User& user) {
  // Both stay null unless the organisation is found, not deleted and the user still has a role
  // there. The reply has the same keys either way.
  json enterprise = nullptr;
  json uuid = nullptr;
  if (user.last_enterprise_uuid) {
    if (auto e = repo.by_uuid(*user.last_enterprise_uuid); e && !e->deleted_at) {
      if (const auto role = repo.role_of(user.id, e->id)) {
        enterprise = enterprise_json(*e, effective_role(*e, *role, user.id));
        uuid = e->uuid;
      }
    }
  }
  json user_record = user_json(user);
  // Overwrites the two fields in the user record, so that it can't name an organisation which the
  // checks above have just ruled out.
  user_record["last_enterprise_uuid"] = uuid;
  user_record["current_enterprise_uuid"] = uuid;
  return {{"last_enterprise_uuid", uuid},  {"current_enterprise_uuid", uuid},
          {"current_enterprise", nullptr}, {"enterprise", enterprise},
          {"user", user_record},           {"invite_accepted", false},
          {"invited_enterprise", nullptr}};
}

http::Response switch_enterprise(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t id = id_field(body, "enterprise_id");
  // An id of zero or less is a malformed field and gets 422 here, before any lookup.
  if (id <= 0) {
    http::ValidationErrors errors;
    errors.add("enterprise_id", Texts(user)(texts::kInvalidField, {{"field", "enterprise_id"}}));
    errors.throw_if_any();
  }
  store::OrganisationRepository repo(*db);
  // Must come before the two writes: they use the organisation it returns and are reached just
  // when the caller belongs to it.
  const Access a = require_membership(repo, user, repo.by_id(id));
  repo.set_current_enterprise(user.id, a.enterprise.id);
  repo.set_last_enterprise(user.id, a.enterprise.uuid);
  return http::Response::json({{"success", true}});
}

http::Response report_last_enterprise(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::string uuid = string_field(body, "enterprise_uuid");
  const std::string source = string_field(body, "source");
  // Errors are collected and thrown together, so a report with both a bad uuid and a bad source
  // gets both in one reply.
  http::ValidationErrors errors;
  if (!is_uuid_text(uuid))
    errors.add("enterprise_uuid", t(texts::kInvalidField, {{"field", "enterprise_uuid"}}));
  // The source may be left out. It is checked against the known values but not stored.
  if (!source.empty() && source != "route" && source != "visible" && source != "pagehide")
    errors.add("source", t(texts::kInvalidField, {{"field", "source"}}));
  errors.throw_if_any();
  store::OrganisationRepository repo(*db);
  const auto e = repo.by_uuid(uuid);
  // The order of the conditions matters: `e` is tested first because the other two read from it.
  const bool member = e && !e->deleted_at && repo.role_of(user.id, e->id);
  if (!member) {
    // The client moves the user on to the organisation suggested here (or to onboarding).
    throw http::HttpError(
        403, t(texts::kForbidden),
        {{"data", {{"suggested_enterprise", suggested_enterprise(repo, user.id, e ? e->id : 0)}}}});
  }
  // `e` holds a value here, because `member` is false without one and the branch above throws.
  repo.set_last_enterprise(user.id, e->uuid);
  return http::Response::json({{"success", true}});
}

// With `enterprise_uuid` it checks that the user still belongs there (404 otherwise);
// without, it answers the last organisation the user worked in.
http::Response read_last_enterprise(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  // An empty `enterprise_uuid` counts as not given.
  if (const auto asked = request.query_value("enterprise_uuid"); asked && !asked->empty()) {
    // Text that isn't a uuid skips the query and ends in the same 404 as an unknown organisation.
    const auto e = is_uuid_text(*asked) ? repo.by_uuid(*asked) : std::nullopt;
    if (!e || e->deleted_at || !repo.role_of(user.id, e->id))
      throw http::HttpError(404, Texts(user)(texts::kNotFound));
  }
  // The uuid asked for decides just between 404 and a reply; the reply describes the user's stored
  // last organisation, even when another one was asked for.
  return http::Response::json(last_enterprise_reply(repo, user));
}

}  // namespace

void register_current_organisation(http::Router& router, ServiceContext& ctx) {
  router.post("/api/users/switch-enterprise", handler(ctx, switch_enterprise));
  router.post("/api/users/last-enterprise", handler(ctx, report_last_enterprise));
  router.get("/api/users/last-enterprise", handler(ctx, read_last_enterprise));
  // Shares its handler with the route above, so a change to that reply reaches both.
  router.get("/api/users/verify-currents", handler(ctx, read_last_enterprise));
}

}  // namespace vorn::api
