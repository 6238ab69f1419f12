/*
 * Counts open connections under one mutex, in total and per address, and gives each admitted
 * connection a Slot that returns its place when it is destroyed or overwritten. A Slot holds a
 * plain pointer to its ConnectionLimits, which therefore has to outlive it.
 */
#include "net/connection_limits.hpp"

#include <algorithm>
#include <utility>

namespace vorn::net {

ConnectionLimits::ConnectionLimits(std::size_t total, std::size_t per_address)
    : total_(total), per_address_(per_address) {}

ConnectionLimits::Slot::Slot(ConnectionLimits& limits, std::string address)
    : limits_(&limits), address_(std::move(address)) {}

ConnectionLimits::Slot::Slot(Slot&& other) noexcept
    : limits_(std::exchange(other.limits_, nullptr)), address_(std::move(other.address_)) {}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    release();
    limits_ = std::exchange(other.limits_, nullptr);
    address_ = std::move(other.address_);
  }
  return *this;
}

ConnectionLimits::Slot::~Slot() { release(); }

void ConnectionLimits::Slot::release() {
  // The pointer is cleared before the place is returned, so a slot that was moved from or already
  // released changes no count.
  if (limits_) std::exchange(limits_, nullptr)->release(address_);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::admit(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return std::nullopt;
  auto& count = by_address_[address];
  if (count >= per_address_) return std::nullopt;
  ++count;
  ++open_;
  return Slot(*this, address);
}

std::size_t ConnectionLimits::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void ConnectionLimits::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  // The entry goes with the address's last connection, so the map holds no address for longer than
  // it is connected.
  if (const auto it = by_address_.find(address); it != by_address_.end() && --it->second == 0) {
    by_address_.erase(it);
  }
}

// With nothing configured, a limit of 1024 gives 1024 - 64 = 960. The result is at least 8, even
// when the limit itself is lower.
std::size_t connection_cap(std::size_t configured, std::size_t descriptor_limit) {
  if (configured > 0) return configured;
  // Half of a small limit, 64 descriptors of a large one, stay for everything but connections.
  const std::size_t reserve = std::min<std::size_t>(64, descriptor_limit / 2);
  return std::max<std::size_t>(8, descriptor_limit - std::min(reserve, descriptor_limit));
}

}  // namespace vorn::net
