/*
 * Replaces whole files and reads them back. New content goes to a temporary file, is flushed and
 * then renamed over the target, so a failure before the rename leaves the old file as it was.
 */
#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn {
namespace {

std::string errno_text(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return Error{"cannot create " + path.parent_path().string() + ": " + ec.message()};

  // Placed beside the target because rename works only within one filesystem. For settings.json
  // the name becomes something like .settings.json.aB3xYz; mkstemp fills in the letters.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Error{errno_text("cannot create a temporary file for", path)};
  auto fail = [&](const std::string& what) -> Status {
    // Built first, since close and unlink may change errno.
    Error error{errno_text(what, path)};
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  for (std::size_t written = 0; written < content.size();) {
    // write may take fewer bytes than asked, so the loop continues from there. Empty content skips
    // it and gives an empty file.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("cannot write");
    written += static_cast<std::size_t>(n);
  }
  // Must precede the rename, or a crash could leave the target's name on incomplete data.
  if (::fsync(fd) != 0) return fail("cannot flush");
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return Error{errno_text("cannot close", path)};
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    Error error{errno_text("cannot replace", path)};
    ::unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  // Best effort: the new content is already in place, so a failure here is not reported.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

Result<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open " + path.string()};
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return Error{"cannot read " + path.string()};
  return content.str();
}

}  // namespace vorn
