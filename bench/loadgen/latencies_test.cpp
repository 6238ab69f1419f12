/*
 * Checks the percentiles, the merging of samples and the printed milliseconds on small sets whose
 * answers can be worked out by hand.
 */
#include "latencies.hpp"

#include <gtest/gtest.h>

namespace vorn::loadgen {
namespace {

Latencies of(std::initializer_list<int> microseconds) {
  Latencies l;
  for (const int us : microseconds) l.add(std::chrono::microseconds(us));
  return l;
}

TEST(Latencies, PercentilesAreTheNearestRankWhateverTheOrderOfArrival) {
  Latencies hundred;
  // Added from slowest to fastest, so the figures come out right only if summary() sorts. With the
  // values 1 to 100, a sample's rank equals its microseconds.
  for (int us = 100; us >= 1; --us) hundred.add(std::chrono::microseconds(us));
  const Summary s = hundred.summary();
  EXPECT_EQ(s.count, 100u);
  EXPECT_EQ(s.p50, std::chrono::microseconds(50));
  EXPECT_EQ(s.p95, std::chrono::microseconds(95));
  EXPECT_EQ(s.p99, std::chrono::microseconds(99));
  // ceil(0.999 * 100) = 100, so p99.9 of a hundred samples is the largest.
  EXPECT_EQ(s.p999, std::chrono::microseconds(100));
  EXPECT_EQ(s.max, std::chrono::microseconds(100));

  // One slow answer among a few: p99 is that answer, not an average.
  const Summary few = of({1, 1, 1, 900}).summary();
  // Rank ceil(0.5 * 4) = 2 is still a fast answer; rank ceil(0.99 * 4) = 4 is the slow one.
  EXPECT_EQ(few.p50, std::chrono::microseconds(1));
  EXPECT_EQ(few.p99, std::chrono::microseconds(900));

  EXPECT_EQ(of({}).summary().count, 0u);
  EXPECT_EQ(of({7}).summary().p50, std::chrono::microseconds(7));
}

TEST(Latencies, MergedRunsCountEverySample) {
  Latencies a = of({1, 2});
  a.merge(of({3, 4, 5}));
  EXPECT_EQ(a.summary().count, 5u);
  EXPECT_EQ(a.summary().max, std::chrono::microseconds(5));
}

TEST(Latencies, MillisecondsKeepTheDigitsThatMatter) {
  EXPECT_EQ(milliseconds(std::chrono::microseconds(1234)), "1.23ms");
  EXPECT_EQ(milliseconds(std::chrono::microseconds(12345)), "12.3ms");
  EXPECT_EQ(milliseconds(std::chrono::microseconds(123456)), "123ms");
}

}  // namespace
}  // namespace vorn::loadgen
