/*
 * Keeps a request body in an unnamed temporary file and reads it back through a memory mapping.
 * create opens the file, a writer fills it through a descriptor from writer_descriptor, and
 * contents maps the result. Writing has to be finished before the first non-empty contents call,
 * because that call fixes the length.
 */
#include "http/spooled_body.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/crypto.hpp"

namespace vorn::http {
namespace {

std::string random_name() { return ".body-" + crypto::to_hex(crypto::random_bytes(8)); }

}  // namespace

std::shared_ptr<SpooledBody> SpooledBody::create(const std::filesystem::path& directory) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path path = directory / random_name();
    // O_EXCL makes open fail if the name is taken, and only that case is retried with a new name;
    // other errors throw at once.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw std::runtime_error("cannot create a body file in " + directory.string() + ": " +
                               std::strerror(errno));
    }
    ::unlink(path.c_str());
    return std::make_shared<SpooledBody>(fd);
  }
  throw std::runtime_error("cannot find a free body file name in " + directory.string());
}

// Views returned by contents end here. A writer's duplicate descriptor stays open until the writer
// closes it.
SpooledBody::~SpooledBody() {
  if (map_ != nullptr) ::munmap(map_, mapped_);
  ::close(fd_);
}

int SpooledBody::writer_descriptor() const { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

std::size_t SpooledBody::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return 0;
  return static_cast<std::size_t>(info.st_size);
}

std::string_view SpooledBody::contents() const {
  if (map_ == nullptr) {
    const std::size_t size = this->size();
    // mmap refuses a zero length, so an empty body is returned unmapped and a later call checks
    // the size again.
    if (size == 0) return {};
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
    // MAP_FAILED is not a null pointer, so it must not reach map_, which the destructor would
    // unmap.
    if (map == MAP_FAILED) throw std::runtime_error("cannot map an uploaded body");
    map_ = map;
    mapped_ = size;
  }
  return {static_cast<const char*>(map_), mapped_};
}

}  // namespace vorn::http
