#include "core/time.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace vorn::clock {
namespace {

std::string by_the_library(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[48];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return text;
}

// Day, month and year boundaries, leap days (2000 is one, 2100 is not), times before the epoch
// and past year 9999: the text is the C library's.
TEST(Iso8601, WritesTheInstantAsTheCLibraryDoes) {
  const std::int64_t instants[] = {0,
                                   -1,
                                   59,
                                   86'399,
                                   86'400,
                                   951'782'400,  // 2000-02-29
                                   951'868'799,  // 2000-02-29 23:59:59
                                   978'307'199,  // 2000-12-31 23:59:59
                                   1'765'800'050,
                                   1'798'761'599,    // 2026-12-31 23:59:59
                                   4'107'542'400,    // 2100-03-01
                                   253'402'300'799,  // 9999-12-31 23:59:59
                                   253'402'300'800,  // 10000-01-01
                                   -30'610'224'000,  // 1000-01-01
                                   -30'610'224'001,  // 999-12-31 23:59:59
                                   -2'208'988'800};  // 1900-01-01
  for (const std::int64_t s : instants) EXPECT_EQ(iso8601(s), by_the_library(s)) << s;
  // A sweep of an hour and a minute apart over a few years.
  for (std::int64_t s = 1'700'000'000; s < 1'830'000'000; s += 3'660)
    ASSERT_EQ(iso8601(s), by_the_library(s)) << s;
  std::string appended = "at ";
  append_iso8601(appended, 0);
  EXPECT_EQ(appended, "at 1970-01-01T00:00:00.000000Z");
}

}  // namespace
}  // namespace vorn::clock
