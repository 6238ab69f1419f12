/*
 * Checks uploaded parts, writes them to the uploads directory and records them in the database. A
 * part goes through check_upload first, then PendingUploads::store, and the caller calls keep()
 * once its transaction has committed. Until then the object lists the names it wrote, and its
 * destructor deletes those files, which covers early returns and exceptions alike.
 */
#include "api/uploads/stored_uploads.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "api/uploads/upload_texts.hpp"
#include "http/error.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

namespace texts = upload_texts;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Programs and installers are not shared through cards: a colleague's download should never be
// something that runs when opened.
bool refused_type(const std::string& name, const std::string& content_type) {
  static constexpr std::array<std::string_view, 12> kExtensions = {".exe", ".msi", ".bat", ".cmd",
                                                                   ".com", ".scr", ".pif", ".vbs",
                                                                   ".ps1", ".dll", ".jar", ".apk"};
  // Lowering the name first makes "Setup.EXE" match ".exe". Only the end of the name is compared.
  const std::string lowered = lower(name);
  for (const auto ext : kExtensions)
    if (lowered.ends_with(ext)) return true;
  return content_type == "application/x-msdownload" || content_type == "application/x-dosexec" ||
         content_type == "application/x-msdos-program";
}

// A client-given name that is not a plain file name: empty, a directory step, or holding a path
// separator or a control character.
bool path_like(std::string_view name) {
  // The limit of 255 counts bytes, so a name with accented UTF-8 letters reaches it with fewer
  // characters.
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return true;
  // The bytes are taken as unsigned because UTF-8 bytes from 0x80 up could otherwise be negative,
  // fall below 0x20 and get a name like "Olá.pdf" refused.
  return std::any_of(name.begin(), name.end(), [](unsigned char c) {
    return c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
  });
}

// The declared type without parameters, lower-cased; octet-stream when it is not "type/subtype".
std::string declared_type(std::string_view given) {
  // "Text/HTML; charset=utf-8" becomes "text/html". A blank before the semicolon stays in the type
  // and fails the character test below, which gives octet-stream.
  const std::string type = lower(given.substr(0, given.find(';')));
  const auto slash = type.find('/');
  const auto valid = [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '+' || c == '-' || c == '_';
  };
  // A second slash is not in the valid set, so "a/b/c" is refused here too.
  if (slash == std::string::npos || slash == 0 || slash + 1 == type.size() ||
      !std::all_of(type.begin(), type.begin() + static_cast<std::ptrdiff_t>(slash), valid) ||
      !std::all_of(type.begin() + static_cast<std::ptrdiff_t>(slash) + 1, type.end(), valid)) {
    return "application/octet-stream";
  }
  return type;
}

}  // namespace

void check_upload(const http::FormPart& part, const Texts& t) {
  const std::string name = part.filename.value_or("");
  if (path_like(name)) {
    // A bad name ends the check at once, so the later messages, which quote the name, never repeat
    // such a one.
    http::ValidationErrors errors;
    errors.add(part.name, t(texts::kBadFileName));
    errors.throw_if_any();
  }
  if (part.data.size() > kMaxUploadBytes) {
    // The division turns the limit back into whole megabytes for the text: 52428800 / 1048576 =
    // 50.
    throw http::HttpError(
        413, t(texts::kFileTooLarge,
               {{"name", name}, {"max", std::to_string(kMaxUploadBytes / (1024 * 1024))}}));
  }
  // The remaining problems are collected before throwing, so an empty file of a refused type
  // reports both.
  http::ValidationErrors errors;
  if (part.data.empty()) errors.add(part.name, t(texts::kEmptyFile, {{"name", name}}));
  if (refused_type(name, declared_type(part.content_type)))
    errors.add(part.name, t(texts::kTypeRefused, {{"name", name}}));
  errors.throw_if_any();
}

PendingUploads::PendingUploads(ServiceContext& ctx) : ctx_(ctx) {}

// After keep() the list is empty and nothing is removed. The context is held by reference and must
// outlive this object.
PendingUploads::~PendingUploads() { remove_uploads(ctx_, written_); }

store::UploadFile PendingUploads::store(store::Connection& db, const http::FormPart& part,
                                        const UploadOwner& owner) {
  const std::string type = declared_type(part.content_type);
  const store::StoredFile file = store::UploadStore(ctx_.settings.data_dir / "uploads")
                                     .save(part.filename.value_or("file"), type, part.data);
  // The name is noted before the record is added, so the file is still removed if the database
  // call throws.
  written_.push_back(file.stored_name);
  store::UploadFile record;
  record.stored_name = file.stored_name;
  record.original_name = file.original_name;
  // The record gets the normalised type and not the header as the client sent it; downloads and
  // upload_kind work from this value.
  record.content_type = type;
  record.size = static_cast<std::int64_t>(file.size);
  record.enterprise_id = owner.enterprise_id;
  record.user_id = owner.user_id;
  record.card_id = owner.card_id;
  record.note_id = owner.note_id;
  return store::UploadFileRepository(db).add(std::move(record));
}

void remove_uploads(ServiceContext& ctx, const std::vector<std::string>& stored_names) {
  // This must stay the same directory that PendingUploads::store writes to.
  const store::UploadStore uploads(ctx.settings.data_dir / "uploads");
  for (const auto& name : stored_names) uploads.remove(name);
}

std::string upload_path(const std::string& stored_name) {
  return "/api/annotation/files/" + stored_name;
}

std::string upload_url(const std::string& public_url, const std::string& stored_name) {
  // The path begins with a slash, so public_url is expected to end without one.
  return public_url + upload_path(stored_name);
}

std::string upload_kind(const std::string& content_type) {
  // SVG can carry script, so it skips this branch and ends up as "file".
  if (content_type.starts_with("image/") && content_type != "image/svg+xml") return "image";
  if (content_type.starts_with("video/")) return "video";
  return "file";
}

}  // namespace vorn::api
