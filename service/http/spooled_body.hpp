#pragma once
// A request body written to disk as it arrives, for uploads: the service never holds an upload in
// its own memory. The file is created private (0600) in the given directory and unlinked at once,
// so it has no name from the start: a refused, dropped or finished request, or a crash, leaves
// nothing behind. Read back through a read-only mapping, whose pages belong to the page cache.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vorn::http {

class SpooledBody {
 public:
  // Throws std::runtime_error when the file cannot be made.
  static std::shared_ptr<SpooledBody> create(const std::filesystem::path& directory);
  // Takes the descriptor of an unlinked file.
  explicit SpooledBody(int fd) : fd_(fd) {}
  ~SpooledBody();
  SpooledBody(const SpooledBody&) = delete;
  SpooledBody& operator=(const SpooledBody&) = delete;

  // A new descriptor of the file, for the writer to own (and close); -1 when it cannot be made.
  int writer_descriptor() const;
  // The whole body as written so far; mapped on first use, after the writer is done.
  std::string_view contents() const;
  std::size_t size() const;

 private:
  int fd_;
  mutable void* map_ = nullptr;
  mutable std::size_t mapped_ = 0;
};

}  // namespace vorn::http
