// The values cards hold in their environment's fields: writing and clearing them, reading a
// card's values, and the files of file fields (upload, register, delete, download).
#include <algorithm>
#include <fstream>

#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_texts.hpp"
#include "api/inputs/field_rules.hpp"
#include "api/inputs/input_routes.hpp"
#include "api/inputs/input_texts.hpp"
#include "api/inputs/inputs.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "http/multipart.hpp"
#include "http/url.hpp"
#include "store/card_faces.hpp"
#include "store/cards.hpp"
#include "store/inputs.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = input_texts;

// The field, which must be one of the environments the card is shown in.
store::Input field_of_card(store::Connection& db, const store::User& user, const CardAccess& a,
                           std::int64_t input_id) {
  const Texts t(user);
  // An id of zero or below skips the store lookup and ends in the same 404 as an id that matches
  // no field.
  auto input = input_id > 0 ? store::InputRepository(db).by_id(input_id) : std::nullopt;
  if (!input) throw http::HttpError::not_found(t(texts::kFieldNotFound));
  // A card can be shown in several environments, so a match with one of them is enough. The
  // request handlers check the caller's right to the card before they come here; this function
  // judges the field alone.
  for (const auto& e : a.environments)
    if (e.environment.id == input->environment_id) return *input;
  http::ValidationErrors errors;
  errors.add("input_card_id", t(texts::kFieldOfOtherEnvironment));
  errors.throw_if_any();
  // With one error added, the line above has already thrown. This return is there for the
  // function's signature.
  return *input;
}

// A value as the history shows it: the option's text, the related card's title or the text.
std::optional<std::string> shown(const std::optional<store::ContentInput>& value) {
  // The order matters: select and relation values carry the text "null" in `content`, so the
  // option and the related card must be tried before the text.
  if (!value) return std::nullopt;
  if (value->option_select) return value->option_select->content;
  // A missing title becomes an empty text and not nullopt, so a linked card still counts as a
  // value and isn't taken for a cleared field.
  if (value->relation_card_id) return value->relation_card_title.value_or("");
  if (value->content && !is_cleared_value(*value->content)) return value->content;
  return std::nullopt;
}

// The related card a value names, for the history line that shows its title.
std::optional<std::int64_t> related_of(const std::optional<store::ContentInput>& value) {
  return value ? value->relation_card_id : std::nullopt;
}

// One history line for the field and "card.updated" for every window showing the card.
void value_changed(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                   const store::Card& card, const store::Input& input,
                   std::optional<std::string> old_value, std::optional<std::string> new_value,
                   std::optional<std::int64_t> old_related = std::nullopt,
                   std::optional<std::int64_t> new_related = std::nullopt) {
  // The history line and the card event are both gathered in `events`. The callers run this inside
  // their transaction and publish after the commit, so that windows don't hear of a change that
  // was not stored.
  append_history(db, events,
                 {.card_id = card.id,
                  .user_id = actor_id,
                  .type = "field_changed",
                  .field = "custom_input",
                  .old_value = std::move(old_value),
                  .new_value = std::move(new_value),
                  .field_label = input.name,
                  .description = {},
                  .old_relation_card_id = old_related,
                  .new_relation_card_id = new_related});
  // The card is described by its first pivot; a card without one is sent with none.
  const auto pivots = store::CardRepository(db).pivots_of(card.id);
  // `card_item` runs after the value was written, so the payload carries the new state. It goes to
  // many readers, which is why related cards come from `for_broadcast()` and not from the acting
  // user's own view, as in `values_of_card`.
  card_event(
      db, events, card, "card.updated",
      {{"card", card_item(db, card, pivots.empty() ? std::nullopt : std::optional(pivots.front()),
                          RelatedCards::for_broadcast())},
       {"input_card_id", input.id}},
      actor_id);
}

// Callers count on this leaving by exception. `register_file`, for example, dereferences `upload`
// right after `refuse`, and `select_value` goes on to store the option id, so a `refuse` that
// returned would let bad input through.
void refuse(const Texts& t, const std::string& field, const Phrase& phrase) {
  http::ValidationErrors errors;
  errors.add(field, t(phrase));
  errors.throw_if_any();
}

// The related card: one the caller may read, of the same organisation, shown in an environment.
store::ValueWrite relation_value(store::Connection& db, const store::User& user,
                                 const http::Request& request, const json& body,
                                 const CardAccess& owner, const Texts& t) {
  store::ValueWrite value;
  // The text is "null" whether or not a card is linked; the link itself lives in the two relation
  // ids. Returning at the missing id below therefore gives a cleared value.
  value.content = "null";
  const auto id = nullable_id_field(body, "relation_card_id");
  if (!id) return value;
  std::optional<CardAccess> related;
  try {
    // `require_card` reports an unreadable card by throwing. The catch turns that into a
    // validation error on `relation_card_id`, so the answer points at the related card and not at
    // the card being edited.
    related = require_card(db, user, request, *id);
  } catch (const http::HttpError&) {
    refuse(t, "relation_card_id", texts::kRelationNotFound);
  }
  // These cases get the same phrase as a card that can't be read. The check for an empty
  // environment list also makes `front()` below valid.
  if (!related || related->private_owner || related->environments.empty() ||
      related->card.enterprise_id != owner.card.enterprise_id) {
    refuse(t, "relation_card_id", texts::kRelationNotFound);
  }
  value.relation_card_id = related->card.id;
  value.relation_environment_id = related->environments.front().environment.id;
  const auto named = nullable_id_field(body, "relation_environment_id");
  // The named environment counts if the related card is shown in it; another one is passed over
  // without an error. For a card shown in 4 and 7, naming 7 stores 7, while naming 9 or nothing
  // stores 4, the first.
  for (const auto& e : related->environments)
    if (named && e.environment.id == *named) value.relation_environment_id = *named;
  return value;
}

store::ValueWrite select_value(store::Connection& db, const json& body, const store::Input& input,
                               const Texts& t) {
  store::ValueWrite value;
  value.content = "null";
  const auto id = nullable_id_field(body, "option_select_id");
  if (!id) return value;
  const auto option = *id > 0 ? store::InputRepository(db).option(*id) : std::nullopt;
  // The option is looked up by its id alone, so one of another select field would be found too.
  // Comparing its field with `input` keeps such an option off this card.
  if (!option || option->input_card_id != input.id)
    refuse(t, "option_select_id", texts::kOptionOfOtherField);
  value.option_select_id = *id;
  return value;
}

store::ValueWrite text_value(const json& body, const std::string& type, const Texts& t) {
  store::ValueWrite value;
  // A body without `content` reads as JSON null. The test with `contains` is needed because
  // `operator[]` on a const object must not be asked for a missing key.
  const json& raw = body.contains("content") ? body["content"] : json();
  // Strings are trimmed and numbers become their JSON text, so 7 is kept as "7". Other kinds, such
  // as true, a list or null, give an empty text and so clear the value.
  std::string text = raw.is_string()   ? trimmed(raw.get<std::string>())
                     : raw.is_number() ? raw.dump()
                                       : std::string();
  // A cleared text, number or link is kept as the text "null".
  if (is_cleared_value(text)) {
    value.content = "null";
    return value;
  }
  // The text is trimmed and known not to be cleared here, as `check_field_value` requires. Length
  // is tested before the type, so 5001 bytes are too long in a number field as well. A type name
  // that `canonical_field_type` doesn't know arrives as an empty string and has just its length
  // checked.
  switch (check_field_value(type, text)) {
    case ValueProblem::kNone:
      break;
    case ValueProblem::kNumber:
      refuse(t, "content", texts::kInvalidNumber);
      break;
    case ValueProblem::kDate:
      refuse(t, "content", texts::kInvalidDate);
      break;
    case ValueProblem::kLink:
      refuse(t, "content", texts::kInvalidLink);
      break;
    case ValueProblem::kTooLong:
      refuse(t, "content", texts::kTooLong);
      break;
  }
  // The text is stored as the client wrote it: "15/12/2026" passes as a date but isn't rewritten
  // to another form.
  value.content = std::move(text);
  return value;
}

// `content`, `option_select_id`, `input_card_id`, `card_id`, `relation_card_id`,
// `relation_environment_id` (`content_id` is not needed: a card holds one value per field).
http::Response save_value(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The right to change the card is settled before the field is looked at, so a caller without it
  // gets the card's refusal whatever field id was sent.
  const CardAccess a = require_card_change(*db, user, request, id_field(body, "card_id"));
  const store::Input input = field_of_card(*db, user, a, id_field(body, "input_card_id"));
  // The stored type may be an alias such as "website", so it is reduced to its canonical name
  // before being compared.
  const std::string type = canonical_field_type(input.type);
  if (type == "file") refuse(t, "input_card_id", texts::kFileField);
  // The value is built and checked before the transaction opens; a refusal leaves nothing written
  // and nothing to announce.
  const store::ValueWrite value = type == "select" ? select_value(*db, body, input, t)
                                  : type == "relation"
                                      ? relation_value(*db, user, request, body, a, t)
                                      : text_value(body, type, t);
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  store::Transaction tx(*db);
  // The old value is read in the same transaction as the write, so the history line names the
  // value that was really replaced.
  const auto before = repo.value(a.card.id, input.id);
  const store::ContentInput saved = repo.write_value(a.card.id, input.id, value);
  // Comparing texts alone would miss a move between two cards with the same title, so the related
  // ids are compared too. Saving the same value again is written but gives no history line and no
  // event.
  if (shown(before) != shown(saved) || related_of(before) != related_of(saved))
    value_changed(*db, events, user.id, a.card, input, shown(before), shown(saved),
                  related_of(before), related_of(saved));
  tx.commit();
  events.publish();
  return http::Response::json({{"content_input", content_input_json(saved)},
                               {"content_id", saved.id},
                               {"message", t(texts::kValueSaved)}});
}

http::Response clear_value(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::InputRepository repo(*db);
  // The path names the stored value, not the field: it is the `content_id` that `save_value`
  // answers with.
  const std::int64_t id = parse_id(request.param("content"));
  const auto value = id > 0 ? repo.value_by_id(id) : std::nullopt;
  if (!value) throw http::HttpError::not_found(t(texts::kValueNotFound));
  // The value had to be loaded first, since it alone tells which card the right must be checked
  // on.
  const CardAccess a = require_card_change(*db, user, request, value->card_id);
  const store::Input input = field_of_card(*db, user, a, value->input_card_id);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  // This removes the row, whereas saving a blank through `save_value` keeps the row with a cleared
  // content.
  repo.remove_value(value->id);
  // `value` is a copy read before the removal, so it can still be shown. A row that already stood
  // for a cleared value goes without a history line.
  if (shown(value))
    value_changed(*db, events, user.id, a.card, input, shown(value), std::nullopt,
                  related_of(value));
  tx.commit();
  events.publish();
  return http::Response::json({{"message", t(texts::kValueCleared)}});
}

// Stored values with their files: only records, a file field's files without one come in `files`.
json stored_values(const std::vector<store::ContentInput>& values) {
  json list = json::array();
  for (const auto& v : values)
    if (v.id > 0) list.push_back(content_input_json(v));
  return list;
}

json files_json(const std::vector<store::InputFile>& files) {
  json list = json::array();
  for (const auto& f : files) list.push_back(input_file_json(f));
  return list;
}

// `content` (the card's stored values) and `files`. Needs to see the card.
http::Response values_of_card(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")));
  store::InputRepository repo(*db);
  auto values = repo.values_of_card(a.card.id);
  // `mask` changes the values in place for this caller, so it must run before they are turned into
  // JSON.
  RelatedCards(*db, user, a.enterprise_id()).mask(values);
  return http::Response::json(
      {{"content", stored_values(values)}, {"files", files_json(repo.files_of_card(a.card.id))}});
}

// A short alphanumeric extension of a file name, lower-cased; empty when it has none.
std::string extension_of(const std::string& name) {
  // The part after the last dot counts: "a.tar.gz" gives "gz", while "README" and "a." give an
  // empty text. More than 10 characters, or a single one that isn't a letter or digit, also drops
  // the whole extension.
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 10) return {};
  for (char& c : ext) {
    // The cast matters for bytes of accented letters: a negative char passed to `isalnum` is
    // undefined behaviour.
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return ext;
}

// Multipart `file`: stored under a random name issued to the caller in the scope organisation;
// answers `file` with that `path`, the `name` and the `extension`.
http::Response upload_file(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  std::optional<http::FormPart> file;
  json fields = json::object();
  for (auto& part : request.form_parts()) {
    // If several parts are named "file" the last one wins. A file part under another name is
    // passed over, and parts without a file name are gathered as plain form fields.
    if (part.filename && part.name == "file")
      file = std::move(part);
    else if (!part.filename)
      fields[part.name] = std::string(part.data);
  }
  if (!file) refuse(t, "file", texts::kSelectFile);
  const auto enterprise_id = nullable_id_field(fields, "enterprise_id");
  // The organisation is checked before the file is saved, so a refused caller leaves nothing on
  // disk.
  const Access organisation = require_scope_organisation(*db, user, request, enterprise_id);
  const store::StoredFile stored = store::UploadStore(ctx.settings.data_dir / "uploads")
                                       .save(*file->filename, file->content_type, file->data);
  // This record is what lets `register_file` accept the path later: it ties the stored name to
  // this user and organisation and keeps the original name and size.
  store::InputRepository(*db).issue_upload({stored.stored_name, user.id, organisation.enterprise.id,
                                            stored.original_name,
                                            static_cast<std::int64_t>(stored.size)});
  return http::Response::json({{"file",
                                {{"path", stored.stored_name},
                                 {"name", stored.original_name},
                                 {"extension", extension_of(stored.original_name)},
                                 {"file_size_bytes", stored.size}}}});
}

// `path` (from the upload answer: issued to this caller in the card's organisation, used once),
// `name`, `extension`, `input_card_id`, `content_inputs_id`, `uuid_card`, `file_size_bytes`.
http::Response register_file(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const auto card = store::CardRepository(*db).by_uuid(trimmed(string_field(body, "uuid_card")));
  // `card_not_found` has to leave by exception, because `card` is dereferenced right below.
  if (!card) card_not_found(user);
  const CardAccess a = require_card_change(*db, user, request, card->id);
  const store::Input input = field_of_card(*db, user, a, id_field(body, "input_card_id"));
  // Tested before the upload is taken, so naming the wrong field doesn't use up the path.
  if (canonical_field_type(input.type) != "file") refuse(t, "input_card_id", texts::kNotFileField);
  LiveEvents events(ctx.broadcaster(), request);
  store::InputRepository repo(*db);
  store::Transaction tx(*db);
  // Taking the upload belongs to the same transaction as adding the file, so the path is used up
  // together with the file that it registers.
  const auto upload =
      repo.take_upload(trimmed(string_field(body, "path")), user.id, a.card.enterprise_id);
  if (!upload) refuse(t, "path", texts::kUnknownUpload);
  const std::string given = store::sanitise_file_name(trimmed(string_field(body, "name")));
  const std::string name = string_field(body, "name").empty() ? upload->name : given;
  // A file can be added to a field that holds no value yet; the link to a value row is then left
  // empty. The `content_inputs_id` of the body isn't read.
  const auto value = repo.value(a.card.id, input.id);
  // The size comes from the upload record and the extension from the final name. What the client
  // sends for these two has no effect.
  const store::InputFile saved =
      repo.add_file({.card_id = a.card.id,
                     .input_card_id = input.id,
                     .content_inputs_id = value ? std::optional(value->id) : std::nullopt,
                     .path = upload->stored_name,
                     .name = name,
                     .extension = extension_of(name),
                     .file_size_bytes = upload->size});
  value_changed(*db, events, user.id, a.card, input, std::nullopt, saved.name);
  tx.commit();
  events.publish();
  return http::Response::json(201, {{"upload_files_id", saved.id},
                                    {"file", input_file_json(saved)},
                                    {"message", t(texts::kFileSaved)}});
}

http::Response delete_file(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::InputRepository repo(*db);
  const std::int64_t id = parse_id(request.param("file"));
  const auto file = id > 0 ? repo.file(id) : std::nullopt;
  if (!file) throw http::HttpError::not_found(t(texts::kFileNotFound));
  const CardAccess a = require_card_change(*db, user, request, file->card_id);
  const store::Input input = field_of_card(*db, user, a, file->input_card_id);
  LiveEvents events(ctx.broadcaster(), request);
  bool unused = false;
  {
    store::Transaction tx(*db);
    repo.remove_file(file->id);
    value_changed(*db, events, user.id, a.card, input, file->name, std::nullopt);
    // Asked after the row is gone and inside the same transaction, so this file doesn't count
    // itself. Another row with the same path keeps the file on disk.
    unused = !repo.file_in_use(file->path);
    tx.commit();
  }
  // The file leaves the disk after the commit. The other way round, a failed commit would leave a
  // row pointing at a missing file.
  if (unused) store::UploadStore(ctx.settings.data_dir / "uploads").remove(file->path);
  events.publish();
  return http::Response::json({{"message", t(texts::kFileDeleted)}});
}

// Expects a lower-case extension, as `extension_of` returns it. An empty result, for "svg" or
// "docx" say, makes `download_file` send the file as an attachment.
std::string media_type(const std::string& extension) {
  if (extension == "png" || extension == "gif" || extension == "webp") return "image/" + extension;
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "mp4") return "video/mp4";
  if (extension == "pdf") return "application/pdf";
  return {};
}

// A field file by its stored name (random and unguessable, like chat media). Pictures, video and
// PDF open in place under a sandbox; anything else downloads.
http::Response download_file(ServiceContext& ctx, http::Request& request) {
  const std::string name(request.param("name"));
  const auto path = store::UploadStore(ctx.settings.data_dir / "uploads").locate(name);
  std::optional<store::InputFile> file;
  // A database connection is taken when the file exists on disk, and given back before its content
  // is read.
  if (path) {
    auto db = ctx.database.acquire();
    file = store::InputRepository(*db).file_by_path(name);
  }
  // Both halves are needed: a file that was uploaded but not registered is on disk without a row.
  // No user is loaded here, so the phrase can't be chosen through `Texts`.
  if (!path || !file) throw http::HttpError::not_found("Arquivo não encontrado.");
  std::ifstream in(*path, std::ios::binary);
  http::Response response;
  response.body.assign(std::istreambuf_iterator<char>(in), {});
  // The type follows the extension of the recorded name, not the content type that was sent with
  // the upload.
  const std::string type = media_type(extension_of(file->name));
  response.set_header("Content-Type", type.empty() ? "application/octet-stream" : type);
  // The `filename*` form carries the name percent-encoded as UTF-8, so accents and quotes in it
  // can't break the header.
  response.set_header("Content-Disposition", std::string(type.empty() ? "attachment" : "inline") +
                                                 "; filename*=UTF-8''" +
                                                 http::percent_encode(file->name));
  // Keeps browsers from guessing another type from the bytes, which would undo the choice between
  // showing and downloading.
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Content-Security-Policy", "sandbox");
  // 86400 seconds is one day; `private` keeps the file out of shared caches.
  response.set_header("Cache-Control", "private, max-age=86400");
  return response;
}

}  // namespace

void add_card_fields(store::Connection& db, const CardAccess& access, const RelatedCards& related,
                     json& reply) {
  json definitions = json::array();
  // A card shown in no environment still gets `environment_inputs`, as an empty list. Otherwise
  // the definitions are those of the first environment, while the values and files below are read
  // for the card as a whole.
  if (!access.environments.empty()) {
    for (const auto& input :
         store::environment_inputs(db, access.environments.front().environment.id))
      definitions.push_back(input_json(input));
  }
  store::InputRepository repo(db);
  reply["environment_inputs"] = std::move(definitions);
  auto values = repo.values_of_card(access.card.id);
  related.mask(values);
  reply["content_inputs"] = stored_values(values);
  reply["files"] = files_json(repo.files_of_card(access.card.id));
}

json card_input_values(store::Connection& db, const std::vector<store::ContentInput>& values) {
  std::vector<std::int64_t> ids;
  // The field ids are gathered first so that the definitions come from a single call instead of
  // one per value.
  for (const auto& v : values) ids.push_back(v.input_card_id);
  const auto definitions = store::InputRepository(db).by_ids(ids);
  json list = json::array();
  for (const auto& value : values) {
    const auto input =
        std::find_if(definitions.begin(), definitions.end(),
                     [&](const store::Input& i) { return i.id == value.input_card_id; });
    // A value whose field isn't among the definitions is left out; the rest keep the order of
    // `values`.
    if (input != definitions.end()) list.push_back(input_value_json(*input, value));
  }
  return list;
}

void register_field_values(http::Router& router, ServiceContext& ctx) {
  router.put("/api/inputs/add-content", handler(ctx, save_value));
  router.del("/api/inputs/delete-content/{content}", handler(ctx, clear_value));
  router.get("/api/inputs/find-by-card-id/{card}", handler(ctx, values_of_card));
  router.post("/api/inputs/upload-file", handler(ctx, upload_file));
  // Names the same method and path as the route above, so the two lines must change together.
  router.accept_uploads("POST", "/api/inputs/upload-file", signed_in_uploads(ctx.database));
  router.post("/api/input/upload-data-file", handler(ctx, register_file));
  router.del("/api/inputs/delete-data-file/{file}", handler(ctx, delete_file));
  router.get("/api/inputs/files/{name}", handler(ctx, download_file));
}

// Joins the three parts of the family, so the caller that sets up the router needs just this one
// function.
void register_inputs(http::Router& router, ServiceContext& ctx) {
  register_field_definitions(router, ctx);
  register_field_values(router, ctx);
  register_relation_search(router, ctx);
}

}  // namespace vorn::api
