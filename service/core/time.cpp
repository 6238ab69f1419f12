/*
 * Turns Unix seconds into fixed-width UTC text with microseconds that are always zero. The
 * string-returning and appending forms both end in write_iso8601(), which does the calendar
 * arithmetic itself and hands years that do not have four digits to strftime. It returns a length
 * and its usual path writes no terminating NUL, so callers must use that length.
 */
#include "core/time.hpp"

#include <chrono>
#include <cstring>
#include <ctime>

namespace vorn::clock {
namespace {

// The library's way, for years outside 1000-9999 (which it writes with another number of digits).
std::size_t write_by_strftime(char* out, std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  return std::strftime(out, kIso8601Room, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
}

// Expects a value below 100; a larger one would give a character that is not a digit.
void two_digits(char* at, unsigned value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string iso8601(std::int64_t seconds) {
  std::string out;
  append_iso8601(out, seconds);
  return out;
}

void append_iso8601(std::string& out, std::int64_t seconds) {
  char text[kIso8601Room];
  out.append(text, write_iso8601(text, seconds));
}

std::size_t write_iso8601(char* out, std::int64_t seconds) {
  // Civil date from the day number (proleptic Gregorian), as gmtime computes it, without its
  // time-zone lookup and locking.
  constexpr std::int64_t kDay = 86'400;
  std::int64_t days = seconds / kDay;
  std::int64_t time = seconds % kDay;
  // Division truncates towards zero, so times before 1970 need a step back: -1 becomes day -1,
  // second 86399.
  if (time < 0) {
    time += kDay;
    --days;
  }
  // Counts days from 0000-03-01, so a leap day falls at the end of its year; an era is 400 years,
  // or 146097 days.
  const std::int64_t z = days + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. For second 0, doy is 306 and mp 10, giving day 1, month 1; yoe
  // 369 in era 4, plus one for January, gives 1970.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 1000 || year > 9999) return write_by_strftime(out, seconds);
  static constexpr char kForm[] = "0000-00-00T00:00:00.000000Z";
  std::memcpy(out, kForm, sizeof kForm - 1);
  two_digits(out, static_cast<unsigned>(year / 100));
  two_digits(out + 2, static_cast<unsigned>(year % 100));
  two_digits(out + 5, month);
  two_digits(out + 8, day);
  two_digits(out + 11, static_cast<unsigned>(time / 3600));
  two_digits(out + 14, static_cast<unsigned>(time / 60 % 60));
  two_digits(out + 17, static_cast<unsigned>(time % 60));
  return sizeof kForm - 1;
}

}  // namespace vorn::clock
