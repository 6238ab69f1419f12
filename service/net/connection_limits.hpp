#pragma once
// Caps on open connections, in total and per remote address, so that idle sockets cannot use up
// the process's descriptors. Plain bookkeeping without sockets; the listener asks it before it
// starts a session and the session holds its slot until it ends.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vorn::net {

class ConnectionLimits {
 public:
  ConnectionLimits(std::size_t total, std::size_t per_address);
  ConnectionLimits(const ConnectionLimits&) = delete;
  ConnectionLimits& operator=(const ConnectionLimits&) = delete;

  // A connection's place in the count; given back when the slot ends.
  class Slot {
   public:
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

   private:
    friend class ConnectionLimits;
    Slot(ConnectionLimits& limits, std::string address);
    void release();
    ConnectionLimits* limits_;
    std::string address_;
  };

  // A slot for a new connection from `address`; none when either cap is reached.
  std::optional<Slot> admit(const std::string& address);
  std::size_t open() const;
  std::size_t total() const { return total_; }
  std::size_t per_address() const { return per_address_; }

 private:
  void release(const std::string& address);

  const std::size_t total_;
  const std::size_t per_address_;
  mutable std::mutex mutex_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> by_address_;
};

// The total cap to use: the configured one, else what the descriptor limit leaves after a
// reserve for the database, files being served or written, and the listener itself.
std::size_t connection_cap(std::size_t configured, std::size_t descriptor_limit);

}  // namespace vorn::net
