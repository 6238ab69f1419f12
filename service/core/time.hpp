#pragma once
#include <cstdint>
#include <string>

namespace vorn::clock {

// Seconds since the Unix epoch, the unit every stored time uses.
std::int64_t now_seconds();
// "2026-12-15T04:52:45.000000Z", the form the client receives for stored times.
std::string iso8601(std::int64_t seconds);
// The same text appended to `out` (a board reply writes three per card).
void append_iso8601(std::string& out, std::int64_t seconds);

}  // namespace vorn::clock
