// HTTP GET through libcurl for the update check and the archive download: TLS verification on,
// https only (plain http only to this machine), redirects followed under the same rule, bounded
// size, progress reported while the body streams in.
#pragma once

#include <chrono>
#include <cstdint>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"

namespace vorn::updater {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Lets another thread stop transfers at once (the host quitting with a download in flight). A
// cancelled transfer fails with "cancelled"; the flag stays set.
class Cancellation {
 public:
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // The transfer in progress registers how to wake it; cancel() calls that.
  void set_waker(std::function<void()> waker);

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::function<void()> waker_;
};

struct HttpRequest {
  std::string url;
  Headers headers;
  // Whole-request limit; zero for none (a large download is bounded by the stall limit instead).
  std::chrono::seconds timeout{0};
  std::chrono::seconds connect_timeout{30};
  // A transfer slower than one byte per second for this long is abandoned.
  std::chrono::seconds stall_timeout{60};
  std::uint64_t max_body_bytes = 1u << 20;
  std::string user_agent;
  Cancellation* cancellation = nullptr;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// Told about the final response's body (never about redirect bodies).
struct BodyObserver {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::span<const std::uint8_t> chunk)> progress;
};

// https anywhere; http only to a loopback host (the local development service).
bool is_allowed_url(std::string_view url);

// Header names must be HTTP tokens and values single-line: the caller's headers come from the
// page and must not be able to smuggle extra lines into the request.
Result<Done> validate_headers(const Headers& headers);

Result<HttpResponse> http_get(const HttpRequest& request, const BodyObserver* observer = nullptr);

}  // namespace vorn::updater
