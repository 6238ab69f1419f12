/*
 * Takes a new organisation through its set-up: naming it, inviting people, creating an environment
 * with its pipelines, and closing. The saving handlers identify the user, find the organisation
 * through the X-Enterprise-Id header and require its owner, then write their data and record the
 * progress. The status handler turns that progress into the next stage for the client. Among the
 * saves only naming works without the header, since it may create the organisation. The status
 * suggests an order but nothing enforces it: no handler checks that an earlier step is done.
 */
#include "api/onboarding/onboarding.hpp"

#include <algorithm>

#include "api/avatar_color.hpp"
#include "api/members/invitation_texts.hpp"
#include "api/members/invitations.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/organisations/membership.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "auth/password.hpp"
#include "core/log.hpp"
#include "http/error.hpp"
#include "http/multipart.hpp"
#include "store/environments.hpp"
#include "store/onboarding.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::OnboardingStep;
using store::Role;
namespace texts = organisation_texts;

// Compared with size(), so the limit is in bytes; an accented letter takes more than one in UTF-8.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxInvites = 50;
constexpr std::size_t kMaxStages = 30;
constexpr std::string_view kDefaultColour = "#2563eb";
constexpr Phrase kDefaultName{"Meu Espaço de Trabalho", "My Workspace"};

// "ignore" counts as finished too, although the handlers below write only "completed".
bool is_done(const std::string& state) { return state == "completed" || state == "ignore"; }

// The first saved step still due, "completed" when none is.
std::string stage_of(const store::OnboardingProgress& p) {
  // The order is fixed: with the environment made but the invitations still open, the stage is
  // "invite_member".
  if (!is_done(p.update_enterprise)) return "update_enterprise";
  if (!is_done(p.invite_member)) return "invite_member";
  if (!is_done(p.create_environment)) return "create_environment";
  return "completed";
}

json onboarding_status(store::Connection& db, const std::optional<store::Enterprise>& e) {
  // The organisation's own flag outranks the saved steps: once it is set, all of them read as
  // completed, even those left open.
  if (e && e->onboarding_completed) {
    return {{"is_completed", true},
            {"completed", "completed"},
            {"onboarding", {{"stage", "completed"}}},
            {"next_stage", nullptr},
            {"update_enterprise", "completed"},
            {"invite_member", "completed"},
            {"create_environment", "completed"}};
  }
  // Without an organisation a default-built progress is used, so a user who has none yet gets a
  // status and not an error.
  const store::OnboardingProgress p =
      e ? store::OnboardingRepository(db).progress(e->id) : store::OnboardingProgress{};
  // With all three steps done but the flag still off, the stage is "completed" while is_completed
  // stays false, so the client still has to call the closing route.
  const std::string stage = stage_of(p);
  return {{"is_completed", false},
          {"completed", "pending"},
          {"onboarding", {{"stage", stage}}},
          {"next_stage", stage},
          {"update_enterprise", p.update_enterprise},
          {"invite_member", p.invite_member},
          {"create_environment", p.create_environment}};
}

// The status of the `X-Enterprise-Id` organisation; without a scope, of the organisation the
// user last worked in, else of the default one.
http::Response read_status(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::OrganisationRepository repo(*db);
  const std::string scope(request.header("x-enterprise-id"));
  if (!scope.empty()) {
    return http::Response::json(
        onboarding_status(*db, require_membership_by_uuid(repo, user, scope).enterprise));
  }
  std::optional<store::Enterprise> current;
  // The last-used organisation counts only if it is in this list; otherwise the default one is
  // taken. With neither, `current` stays empty.
  const auto list = repo.of_user(user.id);
  for (const auto& m : list) {
    if (user.last_enterprise_uuid && m.enterprise.uuid == *user.last_enterprise_uuid)
      current = m.enterprise;
  }
  if (!current) {
    for (const auto& m : list)
      if (m.is_default) current = m.enterprise;
  }
  return http::Response::json(onboarding_status(*db, current));
}

// The organisation whose set-up the request saves: the scoped one, which only its owner sets up.
std::optional<Access> scoped_organisation(store::Connection& db, const store::User& user,
                                          const http::Request& request) {
  const std::string scope(request.header("x-enterprise-id"));
  // A missing header is no error at this point: name_workspace takes the empty result as a request
  // to create, while the other saves go through require_scoped_organisation and answer 404.
  if (scope.empty()) return std::nullopt;
  store::OrganisationRepository repo(db);
  Access a = require_membership_by_uuid(repo, user, scope);
  if (a.role != Role::kOwner) throw http::HttpError(403, Texts(user)(texts::kOwnerOnly));
  return a;
}

Access require_scoped_organisation(store::Connection& db, const store::User& user,
                                   const http::Request& request) {
  auto a = scoped_organisation(db, user, request);
  if (!a) throw http::HttpError(404, Texts(user)(texts::kNotFound));
  return std::move(*a);
}

// The name of a multipart or JSON body; the image is not kept by this service.
std::string name_of(const http::Request& request) {
  const std::string type(request.header("content-type"));
  if (type.find("multipart/form-data") != std::string::npos) {
    for (const auto& part : request.form_parts()) {
      // A part with a filename is an upload and is passed over, even when it is called "name".
      if (!part.filename && part.name == "name") return trimmed(part.data);
    }
    return {};
  }
  // An empty body is allowed and means "no name", so it is not handed to the JSON parser.
  if (request.body.empty()) return {};
  return trimmed(string_field(request.json_body(), "name"));
}

// Names the organisation in set-up; without one in set-up, creates it.
http::Response name_workspace(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::string name = name_of(request);
  // An empty name passes: below, it keeps the current name or brings in the default one.
  if (name.size() > kMaxName) {
    http::ValidationErrors errors;
    errors.add("name", t(texts::kNameRule));
    errors.throw_if_any();
  }
  // Resolved before the transaction opens, so the refusal of a user who is not the owner comes
  // before any write.
  auto scoped = scoped_organisation(*db, user, request);
  store::Transaction tx(*db);
  store::OrganisationRepository repo(*db);
  store::Enterprise e;
  // Renames in place only while the scoped organisation is in set-up. A client that repeats this
  // call must therefore send that organisation's uuid in the header; without it, each call creates
  // another one.
  if (scoped && !scoped->enterprise.onboarding_completed) {
    e = scoped->enterprise;
    if (!name.empty()) repo.rename(e.id, name);
  } else {
    // A finished organisation stays as it is: the set-up is for a new one.
    e = repo.create({name.empty() ? t(kDefaultName) : name, "", "", std::nullopt, avatar_color(),
                     user.id, false});
  }
  // Shares the transaction with the creation, so a failure here does not leave a new organisation
  // behind without its naming step.
  store::OnboardingRepository(*db).set_step(e.id, OnboardingStep::kUpdateEnterprise, "completed");
  repo.set_current_enterprise(user.id, e.id);
  tx.commit();
  // `e` still holds the old name after a rename, so the row is read again; `e` serves as the
  // answer if that finds nothing.
  const auto fresh = repo.by_id(e.id);
  log::info("onboarding: user " + std::to_string(user.id) + " named " + e.uuid);
  return http::Response::json(
      {{"success", true}, {"enterprise", enterprise_json(fresh ? *fresh : e, Role::kOwner)}});
}

http::Response invite_members(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access a = require_scoped_organisation(*db, user, request);
  const auto list = body.find("invites");
  http::ValidationErrors errors;
  std::vector<std::pair<std::string, Role>> invites;
  // The limit counts raw entries, before repeats are dropped. find() on a body that is not an
  // object gives end(), so such a body is refused here as well.
  if (list == body.end() || !list->is_array() || list->empty() || list->size() > kMaxInvites) {
    errors.add("invites", t(texts::kInvalidField, {{"field", "invites"}}));
  } else {
    // Every entry is checked before one is acted on. Faults are filed by position, such as
    // "invites.2.email", so that the client can show them all at once.
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& entry = (*list)[i];
      const std::string field = "invites." + std::to_string(i);
      const std::string email =
          entry.is_object() ? auth::normalise_email(string_field(entry, "email")) : "";
      const std::string role_text = entry.is_object() ? string_field(entry, "role") : "";
      // No role means member. A text that yields no role leaves this empty and is reported below,
      // not replaced by the default.
      const auto role =
          role_text.empty() ? std::optional(Role::kMember) : store::parse_role(role_text);
      if (!auth::is_well_formed_email(email)) {
        errors.add(field + ".email", t(invitation_texts::kInvalidEmail));
      } else if (!role) {
        errors.add(field + ".role", t(invitation_texts::kInvalidRole));
      } else if (std::none_of(invites.begin(), invites.end(),
                              [&](const auto& seen) { return seen.first == email; })) {
        // Repeats are matched on the normalised address. The first entry wins with its role; later
        // valid ones are dropped without an error.
        invites.emplace_back(email, *role);
      }
    }
  }
  errors.throw_if_any();
  store::Transaction tx(*db);
  LiveEvents live(ctx.broadcaster(), request);
  for (const auto& [email, role] : invites) {
    const auto known = store::UserRepository(*db).by_email(email);
    if (known && store::OrganisationRepository(*db).is_member(known->id, a.enterprise.id)) {
      continue;  // already in: nothing to invite to
    }
    send_invitation(ctx, *db, live, a.enterprise, user, email, role);
  }
  // Marked done even when every address already belonged to a member and no invitation was sent.
  store::OnboardingRepository(*db).set_step(a.enterprise.id, OnboardingStep::kInviteMember,
                                            "completed");
  tx.commit();
  // Kept after the commit, so that clients are not told of invitations that a failed transaction
  // took back.
  live.publish();
  return http::Response::json({{"success", true}, {"message", t(invitation_texts::kSent)}});
}

// Writes the same "completed" as a real round of invitations, so the saved step does not tell the
// two apart.
http::Response skip_invite(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access a = require_scoped_organisation(*db, user, request);
  store::OnboardingRepository(*db).set_step(a.enterprise.id, OnboardingStep::kInviteMember,
                                            "completed");
  return http::Response::json({{"success", true}});
}

// A stage or environment colour: a hex colour, else the default.
std::string colour_of(const json& entry) {
  // A missing or malformed colour is replaced, not reported, so callers have no error to handle
  // for it.
  const std::string colour = trimmed(string_field(entry, "color"));
  return is_hex_colour(colour) ? colour : std::string(kDefaultColour);
}

// Blank and absent mean the same: no photo. The length is not checked here; first_environment
// refuses more than 64 bytes.
std::optional<std::string> photo_of(const json& entry) {
  const std::string photo = trimmed(string_field(entry, "photo"));
  if (photo.empty()) return std::nullopt;
  return photo;
}

http::Response first_environment(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access a = require_scoped_organisation(*db, user, request);
  auto invalid = [&t](const std::string& field) {
    return t(texts::kInvalidField, {{"field", field}});
  };
  http::ValidationErrors errors;
  const std::string name = trimmed(string_field(body, "name"));
  if (name.empty() || name.size() > kMaxName) errors.add("name", t(texts::kNameRule));
  const auto photo = photo_of(body);
  if (photo && photo->size() > 64) errors.add("photo", invalid("photo"));
  struct Stage {
    // The order asked for by the client, or the entry's position in the list.
    std::int64_t sort;
    std::string name;
    std::string colour;
    std::optional<std::string> photo;
  };
  std::vector<Stage> stages;
  const auto list = body.find("pipelines");
  if (list == body.end() || !list->is_array() || list->empty() || list->size() > kMaxStages) {
    errors.add("pipelines", invalid("pipelines"));
  } else {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const json& entry = (*list)[i];
      const std::string field = "pipelines." + std::to_string(i);
      if (!entry.is_object()) {
        errors.add(field, invalid(field));
        // The checks below read fields, so an entry that is not an object stops here with its one
        // error.
        continue;
      }
      Stage s{static_cast<std::int64_t>(i), trimmed(string_field(entry, "name")), colour_of(entry),
              photo_of(entry)};
      // The position stands in when "sort" is missing or not an integer. Three entries of which
      // only the first has a sort, 5, get the keys 5, 1 and 2, and are created in the order
      // second, third, first.
      if (entry.contains("sort") && entry["sort"].is_number_integer())
        s.sort = entry["sort"].get<std::int64_t>();
      if (s.name.empty() || s.name.size() > kMaxName) errors.add(field + ".name", invalid(field));
      if (s.photo && s.photo->size() > 64) errors.add(field + ".photo", invalid(field));
      // Stages with faults are added too, but they do not reach the store: throw_if_any() below
      // ends the request first.
      stages.push_back(std::move(s));
    }
  }
  errors.throw_if_any();
  // Stable, so entries with equal keys keep the order they were sent in. create() below receives
  // no sort value; the order of the calls is all that carries it.
  std::stable_sort(stages.begin(), stages.end(),
                   [](const Stage& l, const Stage& r) { return l.sort < r.sort; });
  // Environment, stages and step are written together, so a failure midway does not leave an
  // environment with half its stages. The environment comes first because each stage needs its id.
  store::Transaction tx(*db);
  const store::Environment environment = store::EnvironmentRepository(*db).create(
      {a.enterprise.id, std::nullopt, user.id, name, photo.value_or(""), colour_of(body)});
  store::PipelineRepository pipelines(*db);
  for (const Stage& s : stages) {
    pipelines.create({a.enterprise.id, environment.id, s.name, s.colour, s.photo});
  }
  store::OnboardingRepository(*db).set_step(a.enterprise.id, OnboardingStep::kCreateEnvironment,
                                            "completed");
  tx.commit();
  log::info("onboarding: user " + std::to_string(user.id) + " created " + environment.uuid);
  return http::Response::json(
      {{"success", true},
       {"environment", {{"id", environment.id}, {"uuid", environment.uuid}, {"name", name}}}});
}

http::Response complete(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access a = require_scoped_organisation(*db, user, request);
  // Saved steps are not consulted, so set-up can be closed with some still open. Once the
  // organisation's onboarding_completed is set, name_workspace no longer renames it but creates a
  // new one.
  store::OnboardingRepository(*db).complete(a.enterprise.id);
  log::info("onboarding: " + a.enterprise.uuid + " set up");
  return http::Response::json({{"success", true}});
}

}  // namespace

void register_onboarding(http::Router& router, ServiceContext& ctx) {
  router.get("/api/onboarding/status", handler(ctx, read_status));
  router.put("/api/onboarding/enterprise", handler(ctx, name_workspace));
  router.post("/api/onboarding/members/invite", handler(ctx, invite_members));
  router.post("/api/onboarding/skip-invite", handler(ctx, skip_invite));
  router.put("/api/onboarding/environment", handler(ctx, first_environment));
  router.post("/api/onboarding/complete", handler(ctx, complete));
}

}  // namespace vorn::api
