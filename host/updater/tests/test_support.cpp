/*
 * Supplies the updater tests with minisign-style keys and signatures made with libsodium,
 * gzip-compressed tar archives held in memory, folders that delete themselves, and an HTTP server
 * bound to loopback. The server accepts on its own thread, logs each request under a mutex, calls
 * the handler outside that lock, and closes the connection after one reply. Handlers therefore run
 * beside the test's thread, and any state they share with it needs its own ordering.
 */
#include "test_support.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vorn::updater::testing {
namespace fs = std::filesystem;

std::string read_fixture(const std::string& name) {
  return read_file(fs::path(VORN_UPDATER_FIXTURES) / name);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string text_of(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string base64(std::string_view data) {
  std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(data.data()),
                    data.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts a terminating NUL: three input bytes give a five-character string
  // first, cut here to the four real ones.
  out.resize(std::strlen(out.c_str()));
  return out;
}

TestSigner::TestSigner() {
  // Only a negative result is a failure; libsodium answers 1 when it is already initialised, so a
  // second signer in one process is fine.
  if (sodium_init() < 0) throw std::runtime_error("libsodium unavailable");
  crypto_sign_keypair(public_, secret_);
  randombytes_buf(key_id_, sizeof key_id_);
}

std::string TestSigner::public_key_file() const {
  // The key blob is 2 algorithm bytes, 8 of key id and 32 of key: 42 bytes, or 56 base64
  // characters.
  std::string blob = "Ed";
  blob.append(reinterpret_cast<const char*>(key_id_), sizeof key_id_);
  blob.append(reinterpret_cast<const char*>(public_), sizeof public_);
  return "untrusted comment: minisign public key for tests\n" + base64(blob) + "\n";
}

std::string TestSigner::sign(std::span<const std::uint8_t> data, bool legacy,
                             const std::string& trusted_comment) const {
  unsigned char signature[crypto_sign_BYTES];
  // The legacy form signs the data itself; the default form signs its 64-byte BLAKE2b hash. The
  // two-letter tag put into the blob below tells a verifier which one to expect.
  if (legacy) {
    crypto_sign_detached(signature, nullptr, data.data(), data.size(), secret_);
  } else {
    unsigned char hash[64];
    crypto_generichash(hash, sizeof hash, data.data(), data.size(), nullptr, 0);
    crypto_sign_detached(signature, nullptr, hash, sizeof hash, secret_);
  }
  std::string blob = legacy ? "Ed" : "ED";
  blob.append(reinterpret_cast<const char*>(key_id_), sizeof key_id_);
  blob.append(reinterpret_cast<const char*>(signature), sizeof signature);

  // The second signature covers the first one followed by the trusted comment, so editing the
  // comment alone breaks it even though the signature over the data still matches.
  std::string global_message(reinterpret_cast<const char*>(signature), sizeof signature);
  global_message += trusted_comment;
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr,
                       reinterpret_cast<const unsigned char*>(global_message.data()),
                       global_message.size(), secret_);
  return "untrusted comment: signature from test signer\n" + base64(blob) +
         "\ntrusted comment: " + trusted_comment + "\n" +
         base64(std::string_view(reinterpret_cast<const char*>(global), sizeof global)) + "\n";
}

std::vector<std::uint8_t> make_tar_gz(const std::vector<ArchiveEntry>& entries) {
  // libarchive writes into this fixed buffer, so the compressed archive has to fit in 1 MiB.
  std::vector<std::uint8_t> out(1 << 20);
  size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_gzip(writer);
  archive_write_open_memory(writer, out.data(), out.size(), &used);
  for (const auto& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    archive_entry_set_perm(entry, item.mode);
    switch (item.kind) {
      case ArchiveEntry::Kind::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header carries the size, so it must be set before the header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
        break;
      case ArchiveEntry::Kind::kDirectory:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ArchiveEntry::Kind::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, item.content.c_str());
        break;
      case ArchiveEntry::Kind::kHardlink:
        // A hard link is a regular entry that names its target; it gets no size, and no data
        // follows its header.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, item.content.c_str());
        break;
      case ArchiveEntry::Kind::kFifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(writer, entry);
    if (item.kind == ArchiveEntry::Kind::kFile && !item.content.empty()) {
      archive_write_data(writer, item.content.data(), item.content.size());
    }
    archive_entry_free(entry);
  }
  // Closing flushes the compressor, so the byte count in used is final only after this call.
  archive_write_close(writer);
  archive_write_free(writer);
  out.resize(used);
  return out;
}

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, which is why the pattern is a mutable string and
  // becomes the path afterwards.
  std::string pattern = (fs::temp_directory_path() / "vorn-updater-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking an error code keeps remove_all from throwing file system errors out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view content, int mode) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the content is written before the
  // mode changes, even to a read-only one.
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, static_cast<fs::perms>(mode));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero here, so the system picks a free one on bind and getsockname reads it
  // back into address.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot start the loopback server");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because serve uses the listener at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // Set before the shutdown: the woken accept fails, and the loop ends only if it then finds the
  // flag raised.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);  // wakes the blocked accept
  thread_.join();
  close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::serve() {
  while (!stopping_) {
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the headers; a request body is not waited for.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    Request request;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    if (const auto first = line.find(' '); first != std::string::npos) {
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 6 - 3 - 1 = 2 characters
      // from position 4: "/a".
      request.path = line.substr(first + 1, line.find(' ', first + 1) - first - 1);
    }
    // getline removes only the line feed, so the blank line arrives as a lone carriage return.
    while (std::getline(lines, line) && line != "\r") {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
      // A repeated header keeps its last value.
      request.headers[name] = value;
    }
    {
      // Logged before the handler runs, so a test can see that a request has arrived while its
      // reply is still being held back.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    const Response response = handler_(request);
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Answer\r\n";
    for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
    if (response.send_length) {
      reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    reply += "Connection: close\r\n\r\n" + response.body;
    std::size_t sent = 0;
    while (sent < reply.size()) {
      // A client that has gone away must give an error here; without MSG_NOSIGNAL the signal would
      // end the whole test process.
      const auto put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
    close(client);
  }
}

}  // namespace vorn::updater::testing
