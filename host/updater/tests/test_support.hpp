// Helpers shared by the updater tests: fixtures, a throw-away signer, archives built in memory,
// temporary folders and a small loopback HTTP server.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vorn::updater::testing {

std::string read_fixture(const std::string& name);
std::vector<std::uint8_t> bytes_of(std::string_view text);
std::string text_of(std::span<const std::uint8_t> bytes);
std::string base64(std::string_view data);

// A fresh Ed25519 key pair that signs like minisign does.
class TestSigner {
 public:
  TestSigner();
  std::string public_key_file() const;
  std::string sign(std::span<const std::uint8_t> data, bool legacy = false,
                   const std::string& trusted_comment = "timestamp:0 file:test") const;

 private:
  std::uint8_t key_id_[8];
  std::uint8_t public_[32];
  std::uint8_t secret_[64];
};

struct ArchiveEntry {
  enum class Kind { kFile, kDirectory, kSymlink, kHardlink, kFifo };
  std::string path;
  Kind kind = Kind::kFile;
  std::string content;  // file content, or the link target
  int mode = 0644;
};
std::vector<std::uint8_t> make_tar_gz(const std::vector<ArchiveEntry>& entries);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view content, int mode = 0644);
std::string read_file(const std::filesystem::path& path);

// Serves each GET with the handler's answer on 127.0.0.1, one connection at a time.
class LoopbackServer {
 public:
  struct Request {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  struct Response {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool send_length = true;  // without it the body ends when the connection closes
  };
  using Handler = std::function<Response(const Request&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const;
  std::vector<Request> requests() const;

 private:
  void serve();
  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace vorn::updater::testing
