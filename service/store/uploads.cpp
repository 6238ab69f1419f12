/*
 * Saves uploaded bytes in a private directory under random names and finds or removes them by
 * those names. The user's own file name is only cleaned and handed back for display; the name on
 * disk takes nothing from it but a short extension. locate accepts only the kind of name that save
 * produces, and remove goes through locate.
 */
#include "store/uploads.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "core/crypto.hpp"
#include "core/private_files.hpp"

namespace vorn::store {

namespace fs = std::filesystem;

std::string sanitise_file_name(std::string_view name) {
  // Both separators count, so a Windows path is cut as well: "C:\docs\.env" becomes ".env" here
  // and "env" once the leading dots are stripped.
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) continue;
    out.push_back(static_cast<char>(c));
  }
  while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
  if (out.size() > 255) out.resize(255);
  return out.empty() ? "file" : out;
}

namespace {
// A short, plain extension of the original name, kept so that types stay recognisable.
std::string safe_extension(std::string_view name) {
  // Only the last part counts: "photo.JPG" gives ".jpg" and "archive.tar.gz" gives ".gz". More
  // than ten characters, or one that is not alphanumeric, gives no extension.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  if (ext.empty() || ext.size() > 10 ||
      !std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c); })) {
    return {};
  }
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "." + ext;
}
}  // namespace

UploadStore::UploadStore(fs::path directory) : directory_(std::move(directory)) {
  // Uses the member, since the parameter has been moved from.
  files::make_private_directory(directory_);
}

StoredFile UploadStore::save(std::string_view original_name, std::string_view content_type,
                             std::string_view data) {
  StoredFile file;
  file.original_name = sanitise_file_name(original_name);
  // Sixteen random bytes make 32 hex digits, and the extension adds at most 11 characters. The 43
  // at most stay within the 64 that locate allows.
  file.stored_name = crypto::to_hex(crypto::random_bytes(16)) + safe_extension(file.original_name);
  file.content_type = content_type.empty() ? "application/octet-stream" : std::string(content_type);
  file.size = data.size();
  files::write_private_file(directory_ / file.stored_name, data);
  return file;
}

std::optional<fs::path> UploadStore::locate(std::string_view stored_name) const {
  // Without separators or a leading dot, the name cannot step out of the directory.
  if (stored_name.empty() || stored_name.size() > 64 || stored_name.front() == '.' ||
      !std::all_of(stored_name.begin(), stored_name.end(),
                   [](unsigned char c) { return std::isalnum(c) || c == '.'; })) {
    return std::nullopt;
  }
  fs::path file = directory_ / std::string(stored_name);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

void UploadStore::remove(std::string_view stored_name) const {
  if (const auto file = locate(stored_name)) {
    // A missing file or a failed removal is silent, so callers cannot learn from this whether
    // anything was deleted.
    std::error_code ignored;
    fs::remove(*file, ignored);
  }
}

}  // namespace vorn::store
