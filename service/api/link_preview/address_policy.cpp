/*
 * Decides whether a socket address may be contacted, working on the numeric address and port
 * rather than on a host name. IPv4 addresses are checked against a table of refused ranges; IPv6
 * addresses are checked by prefix, and those that embed an IPv4 address are judged by that inner
 * address with the same table. On top of this come two exceptions based on the port: the service's
 * own address is refused, and one loopback port can be opened for tests. Null and other address
 * families are refused.
 */
#include "api/link_preview/address_policy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstring>

namespace vorn::api {
namespace {

bool public_v4(std::uint32_t a) {  // host byte order
  struct Range {
    std::uint32_t base;
    int bits;
  };
  // Each base must have its host bits at zero, or the masked comparison can't match. Keep the
  // array size equal to the number of rows: a leftover row would be zero-filled, and a zero base
  // with zero bits matches every address.
  static constexpr std::array<Range, 16> kRefused = {{
      {0x00000000, 8},   // "this" network
      {0x0A000000, 8},   // private
      {0x64400000, 10},  // shared (carrier-grade NAT)
      {0x7F000000, 8},   // loopback
      {0xA9FE0000, 16},  // link-local (cloud metadata)
      {0xAC100000, 12},  // private
      {0xC0000000, 24},  // IETF protocol assignments
      {0xC0000200, 24},  // documentation
      {0xC0586300, 24},  // 6to4 relay
      {0xC0A80000, 16},  // private
      {0xC6120000, 15},  // benchmarking
      {0xC6336400, 24},  // documentation
      {0xCB007100, 24},  // documentation
      {0xE0000000, 4},   // multicast
      {0xF0000000, 4},   // reserved and broadcast
      {0xFFFFFFFF, 32},
  }};
  for (const auto& r : kRefused) {
    const std::uint32_t mask = r.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - r.bits);
    if ((a & mask) == r.base) return false;
  }
  return true;
}

// Builds the number from bytes in network order, whatever the byte order of the host: 10, 1, 2, 3
// gives 0x0A010203, the form the range table uses.
std::uint32_t v4_at(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

bool public_v6(const std::uint8_t* b) {
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  static constexpr std::uint8_t kNat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  static constexpr std::uint8_t kZero[12] = {};
  if (std::memcmp(b, kMapped, 12) == 0 || std::memcmp(b, kNat64, 12) == 0) {
    return public_v4(v4_at(b + 12));
  }
  if (std::memcmp(b, kZero, 12) == 0) return false;         // ::, ::1 and IPv4-compatible
  if ((b[0] & 0xfe) == 0xfc) return false;                  // unique local fc00::/7
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;  // link-local fe80::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;  // site-local fec0::/10
  if (b[0] == 0xff) return false;                           // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;  // documentation
  if (b[0] == 0x20 && b[1] == 0x02) return public_v4(v4_at(b + 2));                // 6to4
  if (b[0] == 0x01 && b[1] == 0x00 && std::memcmp(b + 2, kZero, 6) == 0) return false;  // discard
  return true;
}

}  // namespace

bool AddressPolicy::allows(const sockaddr* address) const {
  if (!address) return false;
  std::uint16_t port = 0;
  char text[INET6_ADDRSTRLEN] = {};
  bool is_public = false;
  bool is_test_loopback = false;
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    port = ntohs(in->sin_port);
    const std::uint32_t a = ntohl(in->sin_addr.s_addr);
    is_public = public_v4(a);
    is_test_loopback = a == 0x7F000001;
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(address);
    port = ntohs(in->sin6_port);
    is_public = public_v6(in->sin6_addr.s6_addr);
    inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
  } else {
    return false;
  }
  // This comes before the test exception, so the service's own address stays refused even if both
  // ports are equal. The comparison is textual, so `own_host` must be spelled as `inet_ntop`
  // prints it. Port 0 turns the check off.
  if (own_port != 0 && port == own_port && own_host == text) return false;
  if (is_test_loopback && test_loopback_port != 0 && port == test_loopback_port) return true;
  return is_public;
}

}  // namespace vorn::api
