#include "auth/login_throttle.hpp"

#include <algorithm>

namespace vorn::auth {
namespace {
// Past this many keys, entries whose failures all left the window are dropped, so addresses
// and account names an attacker makes up cannot grow the tables without bound.
constexpr std::size_t kSweepAbove = 10000;
}  // namespace

std::int64_t LoginThrottle::wait_in(Failures& failures, const std::string& key, int limit,
                                    std::int64_t now) {
  const auto it = failures.find(key);
  if (it == failures.end()) return 0;
  auto& times = it->second;
  while (!times.empty() && times.front() <= now - limits_.window) times.pop_front();
  if (times.empty()) {
    failures.erase(it);
    return 0;
  }
  if (static_cast<int>(times.size()) < limit) return 0;
  return std::max<std::int64_t>(1, times.front() + limits_.window - now);
}

void LoginThrottle::record(Failures& failures, const std::string& key, int limit,
                           std::int64_t now) {
  if (failures.size() > kSweepAbove) sweep(failures, now);
  auto& times = failures[key];
  times.push_back(now);
  // Only the newest `limit` failures decide when trying may resume.
  while (static_cast<int>(times.size()) > limit) times.pop_front();
}

void LoginThrottle::sweep(Failures& failures, std::int64_t now) {
  std::erase_if(failures, [&](const auto& entry) {
    return entry.second.empty() || entry.second.back() <= now - limits_.window;
  });
}

std::int64_t LoginThrottle::wait(const std::string& account, const std::string& address,
                                 std::int64_t now) {
  if (!limits_.enabled) return 0;
  std::lock_guard lock(mutex_);
  return std::max(wait_in(accounts_, account, limits_.per_account, now),
                  wait_in(addresses_, address, limits_.per_address, now));
}

void LoginThrottle::failed(const std::string& account, const std::string& address,
                           std::int64_t now) {
  if (!limits_.enabled) return;
  std::lock_guard lock(mutex_);
  record(accounts_, account, limits_.per_account, now);
  record(addresses_, address, limits_.per_address, now);
}

void LoginThrottle::succeeded(const std::string& account) {
  if (!limits_.enabled) return;
  std::lock_guard lock(mutex_);
  accounts_.erase(account);
}

}  // namespace vorn::auth
