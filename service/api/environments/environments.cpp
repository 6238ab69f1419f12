/*
 * Answers the HTTP requests that list, read, create, edit and delete environments, and decides who
 * may join an environment's live channel. A handler resolves the user, then the organisation or
 * environment through the access functions, and checks rights before it validates and writes.
 * Validation problems are collected in one ValidationErrors and thrown together before the first
 * write. Changes are announced through LiveEvents, published only once the write is done, and
 * replies that carry a whole environment build it with full_record.
 */
#include "api/environments/environments.hpp"

#include <regex>

#include "api/broadcasting/channel_access.hpp"
#include "api/environments/environment_access.hpp"
#include "api/environments/environment_events.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/inputs/field_access.hpp"
#include "api/inputs/field_rules.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "store/folders.hpp"
#include "store/inputs.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::EnvironmentRole;
namespace texts = environment_texts;

// Both limits are compared with std::string::size, which counts bytes, so a UTF-8 name with
// accented letters reaches 255 before it has 255 characters.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxPhoto = 2048;

// The native fields of a card whose visibility an environment sets, with their labels, in the
// order the settings list them.
struct NativeField {
  // Compared as text with the `field` of stored visibility rows. If a key is renamed, choices
  // saved under the old one no longer match and the field falls back to "BOTH".
  const char* key;
  Phrase label;
};
constexpr NativeField kNativeFields[] = {
    {"description", {"Descrição", "Description"}},
    {"phone", {"Telefone", "Phone"}},
    {"email", {"E-mail", "E-mail"}},
    {"due_date", {"Data de entrega", "Due date"}},
    {"priority", {"Prioridade", "Priority"}},
    {"labels", {"Etiquetas", "Labels"}},
    {"responsables", {"Responsáveis", "Responsible"}},
    {"created_at", {"Data de criação", "Created"}},
    {"status_changed_at", {"Última atualização", "Last updated"}},
    {"date_conclusion", {"Data de conclusão", "Completed"}},
};

// A custom field is named by the key its entry in `custom_fields` carries: "input_" and its id.
std::optional<std::int64_t> custom_field_id(const std::string& field) {
  constexpr std::string_view kPrefix = "input_";
  if (!field.starts_with(kPrefix)) return std::nullopt;
  // "input_42" gives 42 and "phone" gives nothing. With the prefix present a value is returned
  // even when the rest is no usable id, so callers must still test that it is positive.
  return parse_id(std::string_view(field).substr(kPrefix.size()));
}

std::string invalid(const Texts& t, std::string_view field) {
  return t(organisation_texts::kInvalidField, {{"field", field}});
}

// Empty text is accepted because it stands for no colour, which is how a request clears one.
bool is_colour(const std::string& text) { return text.empty() || is_hex_colour(text); }

// The folder path of an environment for its header: entries `id`, `name`, `type` "FOLDER".
json breadcrumb(store::Connection& db, std::optional<std::int64_t> folder_id) {
  // No folder gives an empty array, so clients can loop over the result without a null check.
  json path = json::array();
  if (!folder_id) return path;
  for (const auto& f : store::FolderRepository(db).path_to(*folder_id))
    path.push_back({{"id", f.id}, {"name", f.name}, {"type", "FOLDER"}});
  return path;
}

json fields_of(store::Connection& db, std::int64_t environment_id, const Texts& t) {
  // Stored choices by field key. Only fields somebody has set have a row, so the loop over
  // kNativeFields fills the gaps with "BOTH".
  std::map<std::string, std::string> chosen;
  for (auto& v : store::EnvironmentRepository(db).field_visibility(environment_id))
    chosen[v.field] = v.view_option;
  json native = json::array();
  for (const auto& f : kNativeFields) {
    const auto it = chosen.find(f.key);
    native.push_back({{"key", f.key},
                      {"label", t(f.label)},
                      {"view_option", it != chosen.end() ? it->second : "BOTH"}});
  }
  json custom = json::array();
  // Custom fields carry their visibility in their own row, so `chosen` is not consulted for them.
  // Sorting by id after `sort` keeps the order stable when two fields share a position.
  auto q = db.query(
      "SELECT id, name, view_option, hide FROM inputs WHERE environment_id = ? ORDER BY sort, id",
      environment_id);
  while (q->step()) {
    custom.push_back({{"key", "input_" + std::to_string(q->int64(0))},
                      {"id", q->int64(0)},
                      {"label", q->text(1)},
                      {"view_option", q->text(2)},
                      {"hide", q->int64(3)}});
  }
  return {{"native_fields", native}, {"custom_fields", custom}};
}

// The whole record as one caller sees it, with fields, breadcrumb and card count.
json full_record(store::Connection& db, const EnvironmentAccess& a, const store::User& user) {
  store::EnvironmentRepository repo(db);
  EnvironmentView view;
  // This is the right the caller was given, so a manager who was not added is shown as "view"
  // although require_right lets them pass.
  view.role = a.right();
  view.card_painel_size = repo.card_painel_size(a.environment.id, user.id);
  view.is_favorite = repo.is_favorite(a.environment.id, user.id);
  // The count, fields and breadcrumb each cost queries of their own, which is why the list
  // handlers use the lighter view_of and leave them out.
  view.total_cards = repo.card_count(a.environment);
  view.fields = fields_of(db, a.environment.id, Texts(user));
  view.breadcrumb = breadcrumb(db, a.environment.folder_id);
  view.fields_visibility = repo.field_visibility(a.environment.id);
  return environment_json(a.environment, view);
}

// A folder for an environment: none, or one of the same organisation.
std::optional<std::int64_t> folder_of(store::Connection& db, const json& body,
                                      std::int64_t enterprise_id, const Texts& t,
                                      http::ValidationErrors& errors) {
  const auto folder_id = nullable_id_field(body, "folder_id");
  // Nothing here means no folder is wanted, which is valid. A value that is present must name a
  // folder, and zero or a negative one becomes an error without a lookup.
  if (!folder_id) return std::nullopt;
  const auto folder = *folder_id > 0 ? store::FolderRepository(db).by_id(*folder_id) : std::nullopt;
  // A folder of another organisation gets the same error as an unknown one, so the reply does not
  // reveal that it exists.
  if (!folder || folder->enterprise_id != enterprise_id)
    errors.add("folder_id", invalid(t, "folder_id"));
  // The id is returned even when it was just rejected; callers must run errors.throw_if_any()
  // before they use it.
  return folder_id;
}

// Name, photo and colour as the create and edit requests send them; a photo or colour left out
// keeps `current`, a null one clears it.
struct Look {
  std::string name;
  std::string photo;
  std::string color;
};
Look read_look(const json& body, const Look& current, const Texts& t,
               http::ValidationErrors& errors) {
  auto text_or = [&body](const char* key, const std::string& kept) {
    // Presence of the key decides, not its value: a body with only a name keeps the current photo
    // and colour, while "photo": "" replaces the photo with nothing.
    return body.contains(key) ? trimmed(string_field(body, key)) : kept;
  };
  // The name has no fallback to `current`, so an edit that leaves it out fails the name rule
  // below.
  Look look{trimmed(string_field(body, "name")), text_or("photo", current.photo),
            text_or("color", current.color)};
  // The name is already trimmed here, so one made of spaces counts as empty.
  if (look.name.empty() || look.name.size() > kMaxName)
    errors.add("name", t(organisation_texts::kNameRule));
  if (look.photo.size() > kMaxPhoto) errors.add("photo", invalid(t, "photo"));
  if (!is_colour(look.color)) errors.add("color", invalid(t, "color"));
  return look;
}

EnvironmentAccess environment_named(store::Connection& db, const store::User& user,
                                    const http::Request& request, std::string_view id_or_uuid) {
  store::EnvironmentRepository repo(db);
  return require_environment(db, user, request, find_environment(repo, id_or_uuid));
}

// Tells the organisation about a changed environment and answers with its fresh record.
http::Response changed_reply(ServiceContext& ctx, const http::Request& request,
                             store::Connection& db, EnvironmentAccess& a, const store::User& user,
                             const std::string& message) {
  // Read again after the write, so that the event and the reply carry the stored values and not
  // those loaded for the access check. The organisation and membership in `a` stay as they were
  // checked.
  a.environment = store::required(store::EnvironmentRepository(db).by_id(a.environment.id),
                                  "changed environment");
  LiveEvents events(ctx.broadcaster(), request);
  environment_updated(events, a.environment, user.id);
  events.publish();
  return http::Response::json(
      {{"success", true}, {"message", message}, {"environment", full_record(db, a, user)}});
}

// The environment a body names by its numeric id in `field`; 422 when the id is missing.
EnvironmentAccess environment_in_body(store::Connection& db, const store::User& user,
                                      const http::Request& request, const json& body,
                                      const char* field, const Texts& t) {
  const std::int64_t id = id_field(body, field);
  // Stopped here, a missing id is reported against its field; passed on, it would end as a 404 for
  // an unknown environment.
  if (id <= 0) {
    http::ValidationErrors errors;
    errors.add(field, invalid(t, field));
    errors.throw_if_any();
  }
  return require_environment(db, user, request, store::EnvironmentRepository(db).by_id(id));
}

http::Response list_of_enterprise(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const auto asked = request.query_value("enterprise_id");
  // A parameter that is present but unusable still counts as given, so it is refused and does not
  // silently select the organisation of the header.
  const Access org = require_scope_organisation(
      *db, user, request, asked ? std::optional(parse_id(*asked)) : std::optional<std::int64_t>());
  const auto visible =
      visible_environments(*db, user, org, trimmed(request.query_value("search").value_or("")));
  json list = json::array();
  for (const auto& e : visible.list) list.push_back(environment_json(e, visible.view_of(e)));
  return http::Response::json({{"environments", list}});
}

http::Response by_permission(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // Checked before the organisation is resolved, so a bad minimum is reported first.
  const auto minimum =
      store::parse_environment_role(request.query_value("min_permission").value_or(""));
  if (!minimum) {
    http::ValidationErrors errors;
    errors.add("min_permission", invalid(Texts(user), "min_permission"));
    errors.throw_if_any();
  }
  const auto asked = request.query_value("enterprise_id");
  const Access org = require_scope_organisation(
      *db, user, request, asked ? std::optional(parse_id(*asked)) : std::optional<std::int64_t>());
  const auto visible = visible_environments(*db, user, org);
  json list = json::array();
  for (const auto& e : visible.list) {
    const EnvironmentView view = visible.view_of(e);
    // The admin test is needed because view_of reports kView for a manager who was not added: with
    // a minimum of kEdit they would otherwise miss environments they may edit. A member who was
    // not added counts as kView, so a public environment drops out for them at that minimum.
    if (visible.admin || view.role >= *minimum) list.push_back(environment_json(e, view));
  }
  return http::Response::json({{"environments", list}});
}

http::Response read_by_uuid(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const EnvironmentAccess a = environment_named(*db, user, request, request.param("environment"));
  json record = full_record(*db, a, user);
  // Copied before `record` is moved into the reply, which carries the path both inside the
  // environment and beside it.
  const json path = record["breadcrumb"];
  return http::Response::json({{"environment", std::move(record)}, {"breadcrumb", path}});
}

http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access org =
      require_scope_organisation(*db, user, request, nullable_id_field(body, "enterprise_id"));
  // Rights come before field checks, so a plain member gets 403 whatever the rest of the body
  // holds.
  require_organisation_admin(org, user);
  http::ValidationErrors errors;
  // With an empty `current`, a photo or colour left out of the request starts empty.
  const Look look = read_look(body, {}, t, errors);
  const std::int64_t named_user = id_field(body, "user_id");
  // The body may name the creator, but only as the caller; zero passes as not given.
  if (named_user != 0 && named_user != user.id) errors.add("user_id", invalid(t, "user_id"));
  std::string permission = string_field(body, "permission");
  if (permission.empty()) permission = "public";
  if (permission != "public" && permission != "private")
    errors.add("permission", invalid(t, "permission"));
  const auto folder_id = folder_of(*db, body, org.enterprise.id, t, errors);
  const auto replaced_id = nullable_id_field(body, "old_environment_id");
  // Reports name, look, user, permission and folder problems in one reply. It must stay ahead of
  // the code below, which uses folder_id and the look as valid.
  errors.throw_if_any();
  // Replacing the last environment: the caller must be allowed to delete the old one.
  std::optional<EnvironmentAccess> replaced;
  if (replaced_id) {
    replaced = require_environment(*db, user, request,
                                   store::EnvironmentRepository(*db).by_id(*replaced_id));
    // require_environment only proves that the caller belongs to the old environment's
    // organisation. Someone in two organisations could name an environment of the other one, so it
    // must also match the one being created in.
    if (replaced->environment.enterprise_id != org.enterprise.id)
      throw http::HttpError(404, t(texts::kNotFound));
    require_right(*replaced, EnvironmentRole::kCompleteAccess, user);
  }
  LiveEvents events(ctx.broadcaster(), request);
  // Creation and replacement commit together or not at all. Events are only queued inside the
  // transaction and go out after the commit, so a failed write announces nothing and listeners who
  // fetch again find the new rows.
  store::Transaction tx(*db);
  store::EnvironmentRepository repo(*db);
  const store::Environment created =
      repo.create({org.enterprise.id, folder_id, user.id, look.name, look.photo, look.color,
                   permission, flag_field(body, "only_member").value_or(false)});
  environment_updated(events, created, user.id);
  // The new environment already exists when the old one goes, so the organisation keeps a live one
  // and the last-environment test in `remove` is not needed here.
  if (replaced) {
    repo.soft_delete(replaced->environment.id, clock::now_seconds());
    environment_updated(events, replaced->environment, user.id, true);
  }
  tx.commit();
  events.publish();
  log::info("environments: user " + std::to_string(user.id) + " created " + created.uuid);
  // Set directly, without reading the membership back, so the reply shows the creator as owner.
  const EnvironmentAccess access{org, created, EnvironmentRole::kOwner};
  return http::Response::json(
      201, {{"environment", full_record(*db, access, user)}, {"message", t(texts::kCreated)}});
}

http::Response update(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  EnvironmentAccess a = environment_named(*db, user, request, request.param("environment"));
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  http::ValidationErrors errors;
  // The stored look is passed as `current`, which is what makes photo and colour optional in an
  // edit.
  const Look look =
      read_look(body, {a.environment.name, a.environment.photo, a.environment.color}, t, errors);
  const std::int64_t enterprise_id = id_field(body, "enterprise_id");
  // An edit cannot move an environment to another organisation; the field is tolerated only when
  // it repeats the present one.
  if (enterprise_id != 0 && enterprise_id != a.environment.enterprise_id)
    errors.add("enterprise_id", invalid(t, "enterprise_id"));
  // A missing key and a null one differ: without "folder_id" the environment stays where it is,
  // with "folder_id": null it leaves its folder.
  const auto folder_id = body.contains("folder_id")
                             ? folder_of(*db, body, a.environment.enterprise_id, t, errors)
                             : a.environment.folder_id;
  errors.throw_if_any();
  store::EnvironmentRepository(*db).update(a.environment.id, look.name, look.photo, look.color,
                                           folder_id);
  return changed_reply(ctx, request, *db, a, user, t(texts::kUpdated));
}

http::Response update_look(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The route has no environment in its path, so the body's `id` names it.
  EnvironmentAccess a = environment_in_body(*db, user, request, body, "id", t);
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  // There is no fallback to the stored look as in read_look: set_look below writes both values as
  // they are read here, so a client has to send the two together.
  const std::string color = trimmed(string_field(body, "color"));
  const std::string photo = trimmed(string_field(body, "photo"));
  http::ValidationErrors errors;
  if (!is_colour(color)) errors.add("color", invalid(t, "color"));
  if (photo.size() > kMaxPhoto) errors.add("photo", invalid(t, "photo"));
  errors.throw_if_any();
  store::EnvironmentRepository(*db).set_look(a.environment.id, color, photo);
  return changed_reply(ctx, request, *db, a, user, t(texts::kUpdated));
}

http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const EnvironmentAccess a = environment_named(*db, user, request, request.param("environment"));
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  LiveEvents events(ctx.broadcaster(), request);
  // The count and the delete that depends on it share one transaction. A refusal throws before the
  // commit and before an event is queued, so it leaves nothing behind.
  store::Transaction tx(*db);
  store::EnvironmentRepository repo(*db);
  // An organisation always keeps one environment: the client then offers to replace it.
  if (repo.count_live(a.environment.enterprise_id) <= 1)
    throw http::HttpError(403, t(texts::kLastEnvironment), {{"last_environment", true}});
  // The row stays, marked with the time of deletion; require_environment and the channel check
  // treat a row so marked as missing.
  repo.soft_delete(a.environment.id, clock::now_seconds());
  // `a` was loaded before the delete and still holds the identity the event needs.
  environment_updated(events, a.environment, user.id, true);
  tx.commit();
  events.publish();
  log::info("environments: " + a.environment.uuid + " deleted by user " + std::to_string(user.id));
  return http::Response::json({{"success", true}, {"message", t(texts::kDeleted)}});
}

http::Response tags(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // Seeing the environment is enough to read its labels, so no require_right follows.
  const EnvironmentAccess a = environment_named(*db, user, request, request.param("environment"));
  json list = json::array();
  for (const auto& l : store::PipelineRepository(*db).labels(a.environment.id))
    list.push_back(label_json(l));
  return http::Response::json({{"tags", list}});
}

http::Response update_privacy(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  EnvironmentAccess a = environment_in_body(*db, user, request, body, "environment_id", t);
  require_right(a, EnvironmentRole::kCompleteAccess, user);
  std::string permission = string_field(body, "permission");
  // An omitted permission means the stored one stays, so a client can change only_member alone.
  if (permission.empty()) permission = a.environment.permission;
  const auto only_member = flag_field(body, "only_member");
  http::ValidationErrors errors;
  if (permission != "public" && permission != "private")
    errors.add("permission", invalid(t, "permission"));
  // Separates a value that is no flag from one not sent: absent or null keeps the stored setting,
  // anything else that flag_field cannot read is an error and not silently ignored.
  if (body.contains("only_member") && !body["only_member"].is_null() && !only_member)
    errors.add("only_member", invalid(t, "only_member"));
  errors.throw_if_any();
  // value_or falls back only when no flag was sent: an explicit false replaces a stored true,
  // while an absent one leaves it true.
  store::EnvironmentRepository(*db).set_privacy(a.environment.id, permission,
                                                only_member.value_or(a.environment.only_member));
  return changed_reply(ctx, request, *db, a, user, t(texts::kPermissionsUpdated));
}

// `field` (a native field's key, or "input_" and a custom field's id) and `view_option` ("NONE",
// "CARD", "DETAIL", "BOTH"). A custom field keeps the choice in its own `hide` and `view_option`,
// so that its card face, lists and detail agree. Needs "edit", as the detail's switches do.
http::Response update_field_visibility(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const EnvironmentAccess a = environment_named(*db, user, request, request.param("environment"));
  require_right(a, EnvironmentRole::kEdit, user);
  // Static, so the expression is compiled once and not for each request.
  static const std::regex kFieldKey("[A-Za-z0-9_]{1,64}");
  const std::string field = trimmed(string_field(body, "field"));
  const std::string option = trimmed(string_field(body, "view_option"));
  http::ValidationErrors errors;
  if (!std::regex_match(field, kFieldKey)) errors.add("field", invalid(t, "field"));
  // Turns the option into the `hide` and `view_option` pair a custom field stores. It also serves
  // as the check on the option for native fields, whose text is saved as sent.
  const auto visibility = input_visibility_for(option);
  if (!visibility) errors.add("view_option", invalid(t, "view_option"));
  std::optional<store::Input> input;
  // Only the "input_" form enters here. "input_17" must be field 17 of this very environment,
  // since the right was checked on this one alone; "phone" leaves `input` empty and takes the
  // native branch below.
  if (const auto id = custom_field_id(field)) {
    input = *id > 0 ? store::InputRepository(*db).by_id(*id) : std::nullopt;
    if (!input || input->environment_id != a.environment.id)
      errors.add("field", invalid(t, "field"));
  }
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  if (input) {
    store::InputRepository inputs(*db);
    inputs.set_visibility(input->id, visibility->hide, visibility->view_option);
    // The field is loaded again so the event describes it with the visibility just written.
    field_event(events, store::required(inputs.by_id(input->id), "input"), "input-card.updated",
                user.id);
  } else {
    // Stored by key in the environment's own list, from which fields_of reads native choices back.
    store::EnvironmentRepository(*db).set_field_visibility(a.environment.id, field, option);
    // Windows showing the environment fetch its fields again.
    events.add(environment_channel(a.environment.enterprise_id, a.environment.id),
               "input-card.updated", {{"environment_id", a.environment.id}, {"field", field}},
               user.id);
  }
  // `a` needs no reload as in changed_reply: only field settings changed, and environment_updated
  // sends none of those.
  environment_updated(events, a.environment, user.id);
  events.publish();
  // full_record queries the fields anew, so the reply shows the choice just saved although `a` was
  // loaded before it.
  const json record = full_record(*db, a, user);
  return http::Response::json({{"success", true},
                               {"message", t(texts::kFieldUpdated)},
                               {"fields", record["fields"]},
                               {"fields_visibility", record["fields_visibility"]}});
}

// Environment channels: for whoever may see the environment.
std::optional<bool> environment_channel_verdict(store::Connection& db, const store::User& user,
                                                std::string_view channel) {
  // Three answers are possible: nothing when the name is not of this form, false to refuse, true
  // to admit.
  constexpr std::string_view kPrefix = "private-enterprise.";
  constexpr std::string_view kMiddle = ".environment.";
  if (!channel.starts_with(kPrefix)) return std::nullopt;
  // For "private-enterprise.7.environment.42" the search starts at 19, after the prefix, and finds
  // the middle at 20. The parts are then "private-enterprise.7" and ".environment.42", and
  // channel_id takes 7 and 42 from them.
  const std::size_t middle = channel.find(kMiddle, kPrefix.size());
  if (middle == std::string_view::npos) return std::nullopt;
  const auto enterprise_id = channel_id(channel.substr(0, middle), kPrefix);
  const auto environment_id = channel_id(channel.substr(middle), kMiddle);
  // The name has the right form but no usable ids, so it is refused outright and not reported as
  // foreign to this check.
  if (!enterprise_id || !environment_id) return false;
  const auto environment = store::EnvironmentRepository(db).by_id(*environment_id);
  // The organisation in the name must be the environment's own; otherwise a real environment could
  // be joined under a channel name that its events do not use.
  if (!environment || environment->deleted_at || environment->enterprise_id != *enterprise_id)
    return false;
  store::OrganisationRepository organisations(db);
  const auto enterprise = organisations.by_id(*enterprise_id);
  const auto role = organisations.role_of(user.id, *enterprise_id);
  if (!enterprise || !role) return false;
  // The same rule the HTTP requests apply, so nobody can listen to an environment they could not
  // open.
  return may_see(*environment, effective_role(*enterprise, *role, user.id),
                 store::EnvironmentRepository(db).role_of(environment->id, user.id));
}

}  // namespace

void register_environments(http::Router& router, ServiceContext& ctx) {
  // Joining a live channel does not pass through the routes below, so its check is registered
  // separately. The handlers keep a reference to ctx, which therefore has to outlive the router.
  ctx.channels.add(environment_channel_verdict);
  router.get("/api/environment/user", handler(ctx, list_of_enterprise));
  router.get("/api/environments/by-permission", handler(ctx, by_permission));
  router.get("/api/environment/{environment}/uuid", handler(ctx, read_by_uuid));
  router.post("/api/environment", handler(ctx, create));
  router.put("/api/environment/{environment}", handler(ctx, update));
  router.put("/api/environment/color/emoji", handler(ctx, update_look));
  router.del("/api/environment/{environment}", handler(ctx, remove));
  router.get("/api/environment/{environment}/tags", handler(ctx, tags));
  router.post("/api/environment/update-permission", handler(ctx, update_privacy));
  router.put("/api/environment/{environment}/field-visibility",
             handler(ctx, update_field_visibility));
}

}  // namespace vorn::api
