/*
 * Reads the system clock as whole seconds and formats such counts as UTC text; the microseconds
 * are a literal 000000 because the count holds no fraction.
 */
#include "core/time.hpp"

#include <chrono>
#include <ctime>

namespace vorn::clock {

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string iso8601(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char out[40];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return out;
}

}  // namespace vorn::clock
