#pragma once
// Counts wrong passwords per account and per client address within a sliding window. Once
// either has used up its allowance, sign-ins for it are refused before any password hashing
// until its oldest failure leaves the window, so a guessing burst costs the service nothing and
// cannot starve real sign-ins of the hashing threads.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vorn::auth {

struct ThrottleLimits {
  bool enabled = true;
  int per_account = 10;
  int per_address = 100;
  std::int64_t window = 15 * 60;  // seconds
};

class LoginThrottle {
 public:
  explicit LoginThrottle(ThrottleLimits limits) : limits_(limits) {}

  // Seconds to wait before the next try for this account from this address; 0 when allowed.
  std::int64_t wait(const std::string& account, const std::string& address, std::int64_t now);
  void failed(const std::string& account, const std::string& address, std::int64_t now);
  // A correct password clears the account's failures (not the address's).
  void succeeded(const std::string& account);

 private:
  using Failures = std::unordered_map<std::string, std::deque<std::int64_t>>;
  std::int64_t wait_in(Failures& failures, const std::string& key, int limit, std::int64_t now);
  void record(Failures& failures, const std::string& key, int limit, std::int64_t now);
  void sweep(Failures& failures, std::int64_t now);

  const ThrottleLimits limits_;
  std::mutex mutex_;
  Failures accounts_;
  Failures addresses_;
};

}  // namespace vorn::auth
