/*
 * Takes files posted by signed-in users and serves them back as attachments. An upload is sorted
 * into text fields and one file, tied to a card, note or organisation the caller may use, checked,
 * then written to disk and recorded inside a transaction; the written file is kept only once that
 * transaction has committed. A download looks up the record and the path on disk by the same
 * stored name, and needs both, plus membership of the recorded organisation, before it reads a
 * byte. Both handlers resolve the user first, since the texts of their later replies are built
 * from that user.
 */
#include "api/uploads/uploads.hpp"

#include <fstream>
#include <iterator>
#include <set>

#include "api/cards/card_access.hpp"
#include "api/environments/environment_access.hpp"
#include "api/notes/note_access.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/uploads/stored_uploads.hpp"
#include "api/uploads/upload_texts.hpp"
#include "http/error.hpp"
#include "http/url.hpp"
#include "store/organisations.hpp"
#include "store/upload_files.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = upload_texts;

// Types a browser shows without running anything; every other file is sent as bytes.
bool plain_media(const std::string& type) {
  // The match is on the exact text, so a type with parameters or other letter case is not in the
  // set. SVG is left out because it can carry script; it goes out as bytes.
  static const std::set<std::string> kTypes = {
      "image/png",  "image/jpeg", "image/gif",  "image/webp", "image/bmp",
      "image/avif", "video/mp4",  "video/webm", "video/ogg",  "video/quicktime",
      "audio/mpeg", "audio/ogg",  "audio/wav",  "audio/webm", "audio/mp4"};
  return kTypes.contains(type);
}

// Where the file goes: the card (whose description it is for), the note, or else the
// organisation of the request.
UploadOwner owner_of(store::Connection& db, const store::User& user, const http::Request& request,
                     const json& fields, const Texts& t) {
  // The presence of the field decides, not its value: "abc" becomes id 0 and is refused as a card
  // instead of falling through to the organisation. With both fields sent, the card wins.
  if (fields.contains("card_id")) {
    const CardAccess access = require_card_change(db, user, request, id_field(fields, "card_id"));
    return {access.enterprise_id(), user.id, access.card.id, std::nullopt};
  }
  // The organisation comes from the note itself, and the note's card_id is recorded beside the
  // note's own id.
  if (fields.contains("note_id")) {
    const NoteAccess access = require_note(db, user, request, id_field(fields, "note_id"), true);
    return {access.note.enterprise_id, user.id, access.note.card_id, access.note.id};
  }
  // Stays empty when the field is absent, which keeps "not given" apart from "given but unusable"
  // (0).
  std::optional<std::int64_t> enterprise_id;
  if (fields.contains("enterprise_id")) enterprise_id = id_field(fields, "enterprise_id");
  const Access organisation = require_scope_organisation(db, user, request, enterprise_id);
  if (organisation.enterprise.id <= 0) throw http::HttpError(404, t(texts::kOwnerNotFound));
  return {organisation.enterprise.id, user.id, std::nullopt, std::nullopt};
}

// POST /annotation/store-file: multipart `file` with `card_id`, `note_id` or `annotation_id`.
http::Response store_file(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // Text parts are trimmed, so " 12 " still reads as an id. When a name is repeated the last text
  // wins, while for the file the first one wins.
  json fields = json::object();
  std::optional<http::FormPart> file;
  for (auto& part : request.form_parts()) {
    // A part counts as a file when it carries a filename. Files under another name, and further
    // ones named "file", are ignored.
    if (part.filename) {
      if (part.name == "file" && !file) file = std::move(part);
    } else {
      fields[part.name] = trimmed(part.data);
    }
  }
  if (!file) {
    http::ValidationErrors errors;
    errors.add("file", t(texts::kFileRequired));
    // An error was just added, so this throws and the file can be dereferenced below.
    errors.throw_if_any();
  }
  // Whether the caller may put a file there is settled before anything about the file itself.
  const UploadOwner owner = owner_of(*db, user, request, fields, t);
  check_upload(*file, t);
  // Declared before the transaction so that it is destroyed after it: when something throws, the
  // transaction ends first and the written file is removed next.
  PendingUploads uploads(ctx);
  store::Transaction tx(*db);
  const store::UploadFile stored = uploads.store(*db, *file, owner);
  tx.commit();
  // Must follow the commit. Kept earlier, a failing commit would leave a file on disk without a
  // record.
  uploads.keep();
  const std::string url = upload_url(ctx.settings.public_url, stored.stored_name);
  return http::Response::json(201, {{"file",
                                     {{"url", url},
                                      {"path", url},
                                      {"name", stored.original_name},
                                      {"size", stored.size},
                                      {"type", stored.content_type},
                                      {"kind", upload_kind(stored.content_type)}}},
                                    {"message", t(texts::kStored)}});
}

// GET /annotation/files/{name}: members of the file's organisation only. Always an attachment,
// never sniffed, and sandboxed should a browser render it anyway.
http::Response download(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::string name(request.param("name"));
  const auto record = store::UploadFileRepository(*db).by_stored_name(name);
  const auto path = store::UploadStore(ctx.settings.data_dir / "uploads").locate(name);
  // An unknown name, a file gone from disk and a caller outside the organisation all get the same
  // 404, so the reply does not reveal that someone else's file exists.
  if (!record || !path ||
      !store::OrganisationRepository(*db).is_member(user.id, record->enterprise_id))
    throw http::HttpError(404, t(texts::kNotFound));
  std::ifstream in(*path, std::ios::binary);
  http::Response response;
  response.body.assign(std::istreambuf_iterator<char>(in), {});
  const std::string type =
      plain_media(record->content_type) ? record->content_type : "application/octet-stream";
  response.set_header("Content-Type", type);
  // The extended form of the parameter carries a name with accents in plain ASCII: "é" is sent as
  // %C3%A9.
  response.set_header("Content-Disposition", "attachment; filename*=UTF-8''" +
                                                 http::percent_encode(record->original_name));
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Content-Security-Policy", "sandbox; default-src 'none'");
  // "private" keeps shared caches from storing a reply that depends on who asks; 86400 seconds is
  // one day.
  response.set_header("Cache-Control", "private, max-age=86400");
  return response;
}

}  // namespace

void register_uploads(http::Router& router, ServiceContext& ctx) {
  router.post("/api/annotation/store-file", handler(ctx, store_file));
  // The gate is tied to the route by method and path, so this text and the one in the line above
  // must change together.
  router.accept_uploads("POST", "/api/annotation/store-file", signed_in_uploads(ctx.database));
  router.get("/api/annotation/files/{name}", handler(ctx, download));
}

}  // namespace vorn::api
