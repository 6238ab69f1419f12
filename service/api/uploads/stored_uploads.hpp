#pragma once
// Files users upload for cards, notes and comments: checked (name, type, size), written under
// the data directory by a generated name, recorded with the organisation they belong to, and
// served back only as downloads, so that an uploaded page or picture with script can never run
// in the interface's origin.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/context.hpp"
#include "api/reply_texts.hpp"
#include "http/multipart.hpp"
#include "http/response.hpp"
#include "store/database.hpp"
#include "store/upload_files.hpp"

namespace vorn::api {

// Each uploaded file may be up to this size (the transport's upload limit bounds the request).
inline constexpr std::size_t kMaxUploadBytes = 50 * 1024 * 1024;

// Where an upload belongs.
struct UploadOwner {
  std::int64_t enterprise_id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> note_id;
};

// Refuses a file part that cannot be stored: an empty or path-like name (422), an empty body
// (422), a refused type (422) or one over kMaxUploadBytes (413).
void check_upload(const http::FormPart& part, const Texts& t);

// Files written to disk for a request that has not committed yet: removed again unless the
// request keeps them, so a refused or failed request leaves no file behind.
class PendingUploads {
 public:
  explicit PendingUploads(ServiceContext& ctx);
  ~PendingUploads();
  PendingUploads(const PendingUploads&) = delete;
  PendingUploads& operator=(const PendingUploads&) = delete;

  // Writes a checked part and records it (inside the caller's transaction).
  store::UploadFile store(store::Connection& db, const http::FormPart& part,
                          const UploadOwner& owner);
  // Call after the commit.
  void keep() { written_.clear(); }

 private:
  ServiceContext& ctx_;
  std::vector<std::string> written_;
};

// Deletes stored files whose records are gone (after the commit).
void remove_uploads(ServiceContext& ctx, const std::vector<std::string>& stored_names);

// The address a stored file is fetched at.
std::string upload_path(const std::string& stored_name);
std::string upload_url(const std::string& public_url, const std::string& stored_name);
// "image" (pictures the browser draws, never SVG), "video" or "file".
std::string upload_kind(const std::string& content_type);

}  // namespace vorn::api
