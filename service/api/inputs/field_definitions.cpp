// Defining an environment's fields: create, edit, delete and show or hide them, their options,
// and the environment's field settings (hide empty fields, subtask-list columns).
#include "api/inputs/field_access.hpp"
#include "api/inputs/field_rules.hpp"
#include "api/inputs/input_routes.hpp"
#include "api/inputs/input_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
using store::EnvironmentRole;
namespace texts = input_texts;

// Compared with std::string::size(), so the limit is in bytes, not characters: a name of 128
// two-byte UTF-8 characters is 256 bytes long and is refused.
constexpr std::size_t kMaxNameLength = 255;

// Picks the environment a request is about and checks that the caller sees it. A positive
// `environment_id` in the body wins; otherwise the query parameter is looked up through
// find_environment. With 12 in the body and 7 in the query, 12 is used. Handlers without a body
// pass an empty object, which leaves only the query. It grants sight alone: callers that write
// must still check for "edit".
EnvironmentAccess environment_of_body(store::Connection& db, const store::User& user,
                                      const http::Request& request, const json& body) {
  store::EnvironmentRepository repo(db);
  const std::int64_t id = id_field(body, "environment_id");
  if (id <= 0) {
    const auto query = request.query_value("environment_id");
    return require_environment(db, user, request,
                               query ? find_environment(repo, trimmed(*query)) : std::nullopt);
  }
  return require_environment(db, user, request, repo.by_id(id));
}

// Shared by create and edit. Problems are collected in `errors` and the name is returned even when
// it is bad, so the caller must run throw_if_any before storing it.
std::string field_name(const json& body, const Texts& t, http::ValidationErrors& errors) {
  const std::string name = trimmed(string_field(body, "name"));
  if (name.empty()) errors.add("name", t(texts::kNameRequired));
  if (name.size() > kMaxNameLength) errors.add("name", t(texts::kNameTooLong));
  return name;
}

// An empty result means "no colour" and is valid; a value that is not a string, null included,
// counts as empty too. `field` is the key the error is filed under, so one check serves a single
// option ("color") and an entry of a list ("options.2.color").
std::string option_colour(const json& value, const Texts& t, http::ValidationErrors& errors,
                          const std::string& field) {
  const std::string colour = value.is_string() ? trimmed(value.get<std::string>()) : "";
  if (!colour.empty() && !is_hex_colour(colour)) errors.add(field, t(texts::kInvalidColour));
  return colour;
}

// The relation's target: an environment of the field's organisation the caller sees.
std::optional<std::int64_t> relation_target(store::Connection& db, const store::User& user,
                                            const http::Request& request, const json& body,
                                            std::int64_t enterprise_id, const Texts& t,
                                            http::ValidationErrors& errors) {
  // Each failure adds one error and returns nullopt, so the request goes on collecting its other
  // errors and is stopped later by the caller's throw_if_any.
  const auto id = nullable_id_field(body, "relation_environment_id");
  if (!id || *id <= 0) {
    errors.add("relation_environment_id", t(texts::kEnvironmentRequired));
    return std::nullopt;
  }
  try {
    const EnvironmentAccess target =
        require_environment(db, user, request, store::EnvironmentRepository(db).by_id(*id));
    // Seeing the target is not enough: a caller may see environments of several organisations, and
    // a relation must stay within the field's own.
    if (target.environment.enterprise_id == enterprise_id) return target.environment.id;
    errors.add("relation_environment_id", t(texts::kOtherOrganisationEnvironment));
  } catch (const http::HttpError&) {
    // The refusal from require_environment would otherwise end the request as an error about the
    // page. Here it becomes a validation error on this one key, with the same text as a missing
    // id, so the answer does not tell an unknown environment from one the caller may not see.
    errors.add("relation_environment_id", t(texts::kEnvironmentRequired));
  }
  return std::nullopt;
}

// The same definition goes out under two keys, `input` and `input_card`; a client may read either,
// so they must stay identical.
http::Response field_reply(int status, const store::Input& input, const std::string& message) {
  return http::Response::json(
      status,
      {{"input", input_json(input)}, {"input_card", input_json(input)}, {"message", message}});
}

// Needs "edit" in the environment.
http::Response create_field(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const EnvironmentAccess a = environment_of_body(*db, user, request, body);
  // Checked before the fields are validated, so a caller without "edit" gets the refusal and not a
  // list of input errors.
  require_right(a, EnvironmentRole::kEdit, user);
  http::ValidationErrors errors;
  store::NewInput input;
  input.enterprise_id = a.environment.enterprise_id;
  input.environment_id = a.environment.id;
  input.name = field_name(body, t, errors);
  // From here to throw_if_any nothing is written: each check adds to `errors`, and the caller
  // learns of all the problems in one answer.
  input.type = canonical_field_type(string_field(body, "type"));
  if (input.type.empty()) errors.add("type", t(texts::kUnknownType));
  // A missing or non-numeric `sort` is passed over and leaves the default of NewInput; edit_field
  // is stricter and reports a value that is not a number.
  if (body.contains("sort") && body["sort"].is_number()) input.sort = body["sort"].get<double>();
  input.hide = flag_field(body, "hide").value_or(false);
  if (input.type == "relation")
    input.relation_environment_id =
        relation_target(*db, user, request, body, input.enterprise_id, t, errors);
  std::vector<store::NewOption> options;
  // Options are read for "select" only. For other types an `options` array in the body is ignored,
  // and the field is created with an empty list.
  if (input.type == "select" && body.contains("options") && body["options"].is_array()) {
    for (std::size_t i = 0; i < body["options"].size(); ++i) {
      const json& entry = body["options"][i];
      // The index is part of the error key, so the form can mark the right row: a blank third
      // option is reported as "options.2.content".
      const std::string key = "options." + std::to_string(i);
      const std::string content = trimmed(string_field(entry, "content"));
      if (content.empty()) errors.add(key + ".content", t(texts::kOptionBlank));
      // An entry that is not an object, or has no `color`, is handed on as null, which
      // option_colour turns into "no colour". The is_object test comes first.
      const std::string colour =
          option_colour(entry.is_object() && entry.contains("color") ? entry["color"] : json(), t,
                        errors, key + ".color");
      // Pushed even when the entry has errors; throw_if_any below keeps such a list from reaching
      // the store.
      options.push_back({content, colour});
    }
  }
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  const store::Input created = store::InputRepository(*db).create(input, options);
  tx.commit();
  // The event is added after the commit and published after that, so listeners hear of the field
  // only once it is stored. The other handlers keep the same order: write first, publish last.
  field_event(events, created, "input-card.created", user.id);
  events.publish();
  return field_reply(201, created, t(texts::kFieldCreated));
}

// Name, type, relation target and (when given) the order rank. Needs "edit".
http::Response edit_field(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  FieldAccess f =
      require_field(*db, user, request, parse_id(request.param("input")), EnvironmentRole::kEdit);
  http::ValidationErrors errors;
  // Starts from the stored field, so a key missing from the body keeps its value when the whole
  // record is written back by update.
  store::Input input = f.input;
  if (body.contains("name")) input.name = field_name(body, t, errors);
  if (body.contains("type")) {
    input.type = canonical_field_type(string_field(body, "type"));
    if (input.type.empty()) errors.add("type", t(texts::kUnknownType));
  }
  if (input.type == "relation") {
    // A relation that already has a target may be renamed without sending it again. One turned
    // into a relation just now has none, so the body must name it, or relation_target reports the
    // missing environment.
    if (body.contains("relation_environment_id") || !input.relation_environment_id)
      input.relation_environment_id =
          relation_target(*db, user, request, body, input.enterprise_id, t, errors);
  } else {
    // A field of another type must not keep a target. Changing "relation" to "select" clears it,
    // and changing back later requires a new one.
    input.relation_environment_id.reset();
  }
  // An explicit null counts as "not given" and keeps the stored rank.
  if (body.contains("sort") && !body["sort"].is_null()) {
    if (body["sort"].is_number())
      input.sort = body["sort"].get<double>();
    else
      errors.add("sort", t(texts::kInvalidValue, {{"field", "sort"}}));
  }
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  store::Transaction tx(*db);
  repo.update(input);
  // Read back inside the transaction, so the event and the reply show the field as stored and not
  // the edited copy.
  const store::Input saved = store::required(repo.by_id(input.id), "input");
  tx.commit();
  field_event(events, saved, "input-card.updated", user.id);
  events.publish();
  return field_reply(200, saved, t(texts::kFieldChanged));
}

// The field goes with its options, values and files; the cards stay. Needs "edit".
http::Response delete_field(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const FieldAccess f =
      require_field(*db, user, request, parse_id(request.param("input")), EnvironmentRole::kEdit);
  LiveEvents events(ctx.broadcaster(), request);
  // Declared outside the block because the names are needed after the transaction has ended:
  // remove reports the files that lost their last use, and they are deleted from disk further
  // down.
  std::vector<std::string> unused;
  {
    store::Transaction tx(*db);
    unused = store::InputRepository(*db).remove(f.input.id);
    tx.commit();
  }
  // Only after the commit: a file deleted from disk cannot be brought back by a rollback, so
  // removing it earlier could leave a surviving field value pointing at nothing.
  const store::UploadStore uploads(ctx.settings.data_dir / "uploads");
  for (const auto& name : unused) uploads.remove(name);
  // The record is gone by now, so the event is built from the copy loaded for the access check.
  field_event(events, f.input, "input-card.deleted", user.id, true);
  events.publish();
  return http::Response::json({{"message", t(texts::kFieldDeleted)}});
}

// `hide` (0/1) and `view_option` ("ONLY_CARD", "ONLY_DETAIL", "BOTH"). Needs "edit".
http::Response set_visibility(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const FieldAccess f =
      require_field(*db, user, request, parse_id(request.param("input")), EnvironmentRole::kEdit);
  http::ValidationErrors errors;
  const auto hide = flag_field(body, "hide");
  // `hide` is required in each request, even one that only changes the view. Past throw_if_any it
  // always has a value, so the false fallback below is never taken.
  if (!hide) errors.add("hide", t(texts::kInvalidValue, {{"field", "hide"}}));
  std::string view = trimmed(string_field(body, "view_option"));
  // Leaving the key out keeps the stored view. Sending it blank is different: "" matches none of
  // the three values and is refused.
  if (view.empty() && !body.contains("view_option")) view = f.input.view_option;
  if (view != "ONLY_CARD" && view != "ONLY_DETAIL" && view != "BOTH")
    errors.add("view_option", t(texts::kInvalidValue, {{"field", "view_option"}}));
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  repo.set_visibility(f.input.id, hide.value_or(false), view);
  const store::Input saved = store::required(repo.by_id(f.input.id), "input");
  field_event(events, saved, "input-card.updated", user.id);
  events.publish();
  return field_reply(200, saved, t(texts::kVisibilityChanged));
}

// `content`, `input_card_id`, `color`. Needs "edit".
http::Response add_option(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const FieldAccess f =
      require_field(*db, user, request, id_field(body, "input_card_id"), EnvironmentRole::kEdit);
  http::ValidationErrors errors;
  const std::string content = trimmed(string_field(body, "content"));
  if (content.empty()) errors.add("content", t(texts::kOptionBlank));
  const std::string colour =
      option_colour(body.contains("color") ? body["color"] : json(), t, errors, "color");
  // Options belong to "select" fields only. A field of another type is answered as a validation
  // error on `input_card_id`, with the "not found" text.
  if (f.input.type != "select") errors.add("input_card_id", t(texts::kFieldNotFound));
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  const store::OptionSelect option = repo.add_option(f.input.id, {content, colour});
  // Options have no event of their own. Adding, editing or deleting one is announced as an update
  // of its field, read again after the write so that the event does not carry the definition
  // loaded earlier.
  field_event(events, store::required(repo.by_id(f.input.id), "input"), "input-card.updated",
              user.id);
  events.publish();
  return http::Response::json(
      201, {{"option_select", option_select_json(option)}, {"message", t(texts::kOptionCreated)}});
}

// An option together with the field it belongs to; the field part also holds the environment
// access that was checked for it.
struct OptionAccess {
  store::OptionSelect option;
  FieldAccess field;
};

// The route names only the option, so rights are found by going up: option, then its field through
// `input_card_id`, then the field's environment. An unknown option, or an id of zero or less,
// gives 404 before any of that; a caller below "edit" is stopped by require_field.
OptionAccess require_option(store::Connection& db, const store::User& user,
                            const http::Request& request) {
  const std::int64_t id = parse_id(request.param("option"));
  auto option = id > 0 ? store::InputRepository(db).option(id) : std::nullopt;
  if (!option) throw http::HttpError::not_found(Texts(user)(texts::kOptionNotFound));
  return {*option, require_field(db, user, request, option->input_card_id, EnvironmentRole::kEdit)};
}

// `content` and, when given, `color`. Needs "edit".
http::Response edit_option(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  OptionAccess o = require_option(*db, user, request);
  http::ValidationErrors errors;
  // Without `content` the stored text stays; sent but blank, it is an error, so an option cannot
  // lose its text.
  if (body.contains("content")) {
    o.option.content = trimmed(string_field(body, "content"));
    if (o.option.content.empty()) errors.add("content", t(texts::kOptionBlank));
  }
  // Null and "" differ here: null leaves the colour as it is, while "" passes option_colour and
  // clears it.
  if (body.contains("color") && !body["color"].is_null())
    o.option.color = option_colour(body["color"], t, errors, "color");
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  repo.update_option(o.option);
  field_event(events, store::required(repo.by_id(o.field.input.id), "input"), "input-card.updated",
              user.id);
  events.publish();
  return http::Response::json(
      {{"option_select", option_select_json(o.option)}, {"message", t(texts::kOptionChanged)}});
}

// Values that held the option are left empty. Needs "edit".
http::Response delete_option(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // Loaded before the removal, since afterwards the option could no longer lead to its field. The
  // field itself stays, so its id still serves for the event.
  const OptionAccess o = require_option(*db, user, request);
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  repo.remove_option(o.option.id);
  field_event(events, store::required(repo.by_id(o.field.input.id), "input"), "input-card.updated",
              user.id);
  events.publish();
  return http::Response::json({{"message", t(texts::kOptionDeleted)}});
}

// The environment's "hide empty fields" flag: `ishidden`, and `id` holding the flag record's id.
http::Response hidden_empty(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // Reading needs no more than seeing the environment, so there is no check for "edit". The empty
  // object stands in for the body of a GET, which leaves the query parameter to name the
  // environment.
  const EnvironmentAccess a = environment_of_body(*db, user, request, json::object());
  // The setting is the presence of a record, not a stored true or false: a record means empty
  // fields are hidden, no record means they are shown.
  const auto flag = store::InputRepository(*db).hidden_empty_flag(a.environment.id);
  // `id` is an object or null, not a number: for flag 5 of environment 12 it is {"id": 5,
  // "environment_id": 12}. The inner id is what the delete route takes as `{flag}`.
  return http::Response::json(
      {{"ishidden", flag.has_value()},
       {"id", flag ? json{{"id", *flag}, {"environment_id", a.environment.id}} : json(nullptr)}});
}

// Reuses the name of the field event but sends only `environment_id`, as the change concerns no
// single field; a listener must not count on `input_card_id` or `input`. The event is only added
// here, and the caller has to publish it.
void settings_changed(LiveEvents& events, const store::Environment& environment,
                      std::int64_t actor_id) {
  events.add(environment_channel(environment.enterprise_id, environment.id), "input-card.updated",
             {{"environment_id", environment.id}}, actor_id);
}

// Needs "edit".
http::Response hide_empty(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const EnvironmentAccess a = environment_of_body(*db, user, request, body);
  require_right(a, EnvironmentRole::kEdit, user);
  LiveEvents events(ctx.broadcaster(), request);
  // The returned record id goes into the reply, since show_empty needs it to undo the setting.
  const std::int64_t flag = store::InputRepository(*db).hide_empty(a.environment.id);
  settings_changed(events, a.environment, user.id);
  events.publish();
  return http::Response::json({{"ishidden", true},
                               {"id", {{"id", flag}, {"environment_id", a.environment.id}}},
                               {"message", t(texts::kEmptyHidden)}});
}

// Needs "edit".
http::Response show_empty(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::InputRepository repo(*db);
  const std::int64_t flag = parse_id(request.param("flag"));
  // The route gives only the flag's id, so its environment is looked up first. Sight and "edit"
  // are then checked on that environment, and both must pass before the flag is removed.
  const auto environment_id = flag > 0 ? repo.hidden_empty_environment(flag) : std::nullopt;
  if (!environment_id) throw http::HttpError::not_found(t(texts::kFlagNotFound));
  const EnvironmentAccess a = require_environment(
      *db, user, request, store::EnvironmentRepository(*db).by_id(*environment_id));
  require_right(a, EnvironmentRole::kEdit, user);
  LiveEvents events(ctx.broadcaster(), request);
  repo.show_empty(flag);
  settings_changed(events, a.environment, user.id);
  events.publish();
  return http::Response::json({{"ishidden", false}, {"message", t(texts::kEmptyShown)}});
}

// The fields shown as subtask-list columns: `showInputSubtask` entries with `input_card_id` and
// `input_card` (the definition). A field turned into a file field since it was chosen is left
// out: a file list has no place in a table cell.
http::Response task_columns(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const EnvironmentAccess a = environment_of_body(*db, user, request, json::object());
  json list = json::array();
  for (const auto& input : store::InputRepository(*db).task_columns(a.environment.id)) {
    // Skipped in the answer only; nothing is deleted here. The type goes through
    // canonical_field_type, as in change_task_column, so that reading and adding agree on what a
    // file field is.
    if (canonical_field_type(input.type) == "file") continue;
    list.push_back({{"input_card_id", input.id},
                    {"environment_id", a.environment.id},
                    {"input_card", input_json(input)}});
  }
  return http::Response::json({{"showInputSubtask", std::move(list)}});
}

// Adds (`body`) or removes (query) a column; file fields are never columns. Needs "edit".
http::Response change_task_column(ServiceContext& ctx, http::Request& request, bool add) {
  const json body = add ? request.json_body() : json::object();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // Adding takes the id from the body, removing from the query. A missing query parameter is
  // parsed as an empty string and left to require_field to judge.
  const std::int64_t input_id = add ? id_field(body, "input_card_id")
                                    : parse_id(request.query_value("input_card_id").value_or(""));
  const FieldAccess f = require_field(*db, user, request, input_id, EnvironmentRole::kEdit);
  // No separate check for "edit" follows, because require_field has already made it for the
  // field's environment and the comparison below insists that both are the same one.
  const EnvironmentAccess a = environment_of_body(*db, user, request, body);
  http::ValidationErrors errors;
  if (f.input.environment_id != a.environment.id)
    errors.add("input_card_id", t(texts::kFieldOfOtherEnvironment));
  // Tested only when adding: a column whose field has since become a file field must still be
  // removable.
  if (add && canonical_field_type(f.input.type) == "file")
    errors.add("input_card_id", t(texts::kFileField));
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  if (add)
    repo.add_task_column(a.environment.id, f.input.id);
  else
    repo.remove_task_column(a.environment.id, f.input.id);
  settings_changed(events, a.environment, user.id);
  events.publish();
  return http::Response::json(add ? 201 : 200,
                              {{"message", t(add ? texts::kColumnAdded : texts::kColumnRemoved)}});
}

// Routes take handlers of the form (context, request), so these two wrappers fix the `add`
// argument.
http::Response add_task_column(ServiceContext& ctx, http::Request& request) {
  return change_task_column(ctx, request, true);
}
http::Response remove_task_column(ServiceContext& ctx, http::Request& request) {
  return change_task_column(ctx, request, false);
}

}  // namespace

// Binds each route to its handler with `ctx`. The names in braces must match what the handlers
// read with request.param: "input", "option" and "flag".
void register_field_definitions(http::Router& router, ServiceContext& ctx) {
  router.post("/api/environment/input", handler(ctx, create_field));
  router.put("/api/environment/input/{input}", handler(ctx, edit_field));
  router.del("/api/environment/input/{input}", handler(ctx, delete_field));
  router.post("/api/inputs/hidden-input/{input}", handler(ctx, set_visibility));
  router.post("/api/option-select", handler(ctx, add_option));
  router.put("/api/option-select/{option}", handler(ctx, edit_option));
  router.del("/api/option-select/{option}", handler(ctx, delete_option));
  router.get("/api/hiddeninputnull", handler(ctx, hidden_empty));
  router.post("/api/hiddeninputnull", handler(ctx, hide_empty));
  router.del("/api/hiddeninputnull/{flag}", handler(ctx, show_empty));
  router.get("/api/show-input-task", handler(ctx, task_columns));
  router.post("/api/show-input-task", handler(ctx, add_task_column));
  // The path holds no id: the column is named by `input_card_id` and `environment_id` in the
  // query.
  router.del("/api/show-input-task/delete", handler(ctx, remove_task_column));
}

}  // namespace vorn::api
