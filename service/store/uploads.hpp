#pragma once
// Uploaded files on disk under the data directory's uploads/. Stored names are random; the
// client's file name is kept only as data, so it can never choose a path.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::store {

struct StoredFile {
  std::string stored_name;    // e.g. "3f9a…c2.png", relative to uploads/
  std::string original_name;  // sanitised display name
  std::string content_type;
  std::uint64_t size = 0;
};

class UploadStore {
 public:
  explicit UploadStore(std::filesystem::path directory);
  // Writes atomically (temporary file, then rename).
  StoredFile save(std::string_view original_name, std::string_view content_type,
                  std::string_view data);
  // The file of a stored name, when it is one this store could have written and it exists.
  std::optional<std::filesystem::path> locate(std::string_view stored_name) const;
  // Unlinks a stored file; nothing happens for a name this store could not have written.
  void remove(std::string_view stored_name) const;

 private:
  std::filesystem::path directory_;
};

// A display name without directories or control characters, at most 255 bytes.
std::string sanitise_file_name(std::string_view name);

}  // namespace vorn::store
