#pragma once
// Which addresses the service may fetch pages from for link previews: public unicast addresses
// only — never loopback, private, link-local, shared, reserved, documentation or multicast
// ranges (IPv4, IPv6, and IPv4 inside IPv6), nor the service's own listening address.
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace vorn::api {

struct AddressPolicy {
  std::string own_host;  // the service's listening address (refused too)
  std::uint16_t own_port = 0;
  std::uint16_t test_loopback_port = 0;  // tests only: 127.0.0.1 on this port is allowed

  bool allows(const sockaddr* address) const;
};

}  // namespace vorn::api
