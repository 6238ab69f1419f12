#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn::clock {

// Seconds since the Unix epoch, the unit every stored time uses.
std::int64_t now_seconds();
// "2026-12-15T04:52:45.000000Z", the form the client receives for stored times.
std::string iso8601(std::int64_t seconds);
// The same text appended to `out` (a board reply writes three per card), or written to `out`
// (room for kIso8601Room characters), answering its length.
void append_iso8601(std::string& out, std::int64_t seconds);
inline constexpr std::size_t kIso8601Room = 48;
std::size_t write_iso8601(char* out, std::int64_t seconds);

}  // namespace vorn::clock
