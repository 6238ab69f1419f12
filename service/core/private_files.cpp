/*
 * Creates directories and files that only their owner can access, and replaces whole files through
 * a temporary one. Failures end in fail(), which reads errno, so cleanup calls in between must
 * save and restore it.
 */
#include "core/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/crypto.hpp"

namespace vorn::files {

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

// Takes group and other permissions away; the owner's stay as they are (a read-only file
// stays read-only).
static void narrow(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) fail("inspect", path);
  // A mode of 0644 becomes 0600 and 0444 becomes 0400; chmod is skipped when group and others have
  // no access already.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), info.st_mode & 0700) != 0) {
    fail("protect", path);
  }
}

void make_private_directory(const fs::path& directory) {
  fs::create_directories(directory);
  narrow(directory);
}

void make_private_file(const fs::path& file) {
  // O_EXCL makes creation and the existence check one step: an existing file keeps its content and
  // is only narrowed.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno != EEXIST) fail("create", file);
  narrow(file);
}

void write_private_file(const fs::path& file, std::string_view content) {
  // The temporary file sits in the target's directory because rename cannot cross file systems;
  // the random part keeps concurrent writers apart.
  std::string temp_name = ".";
  temp_name.append(file.filename().string())
      .append(".")
      .append(crypto::to_hex(crypto::random_bytes(4)))
      .append(".tmp");
  const fs::path temp = file.parent_path() / temp_name;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail("create", temp);
  std::size_t written = 0;
  // write() may accept only part of the data, so the loop continues from the first unwritten byte.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      fail("write", temp);
    }
    written += static_cast<std::size_t>(n);
  }
  // close() can report a late write error, in which case the rename is not attempted and the old
  // file stays.
  if (::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    fail("write", file);
  }
}

}  // namespace vorn::files
