/*
 * Checks the send times, the measured window and the rate search without waiting or sending
 * anything: times are counted from a default time point, and a plain capacity figure plays the
 * service.
 */
#include "schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vorn::loadgen {
namespace {

using std::chrono::microseconds;

// Together the connections send evenly at the offered rate, each at its own share of it.
TEST(OpenSchedule, ConnectionsTogetherSendEvenlyAtTheOfferedRate) {
  const Clock::time_point start{};
  constexpr double kRate = 4000;  // one request every 250 µs
  constexpr int kConnections = 5;
  std::vector<Clock::time_point> all;
  for (int c = 0; c < kConnections; ++c) {
    OpenSchedule s(kRate, kConnections, c, start);
    for (int k = 0; k < 40; ++k) all.push_back(s.next());
  }
  // Connection c starts at c * 250 µs and then sends every 5 / 4000 s = 1250 µs, so the merged
  // times should fill each 250 µs slot once.
  std::sort(all.begin(), all.end());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const double at = std::chrono::duration<double, std::micro>(all[i] - start).count();
    // The schedule cuts times down to whole clock ticks, hence a tolerance instead of equality.
    EXPECT_NEAR(at, 250.0 * static_cast<double>(i), 0.01) << i;
  }
}

TEST(Window, OnlyTheMeasuredPartCountsAndNothingIsSentAfterIt) {
  const Clock::time_point t0{};
  const Window w{t0 + microseconds(10), t0 + microseconds(20)};
  EXPECT_FALSE(w.measured(t0 + microseconds(9)));
  // Warm-up: requests go out but do not count.
  EXPECT_TRUE(w.open(t0 + microseconds(9)));
  EXPECT_TRUE(w.measured(t0 + microseconds(10)));
  EXPECT_TRUE(w.measured(t0 + microseconds(19)));
  // The end itself is outside, both for measuring and for sending.
  EXPECT_FALSE(w.measured(t0 + microseconds(20)));
  EXPECT_FALSE(w.open(t0 + microseconds(20)));
}

// The rates a search tries against a service that holds up to `capacity`, and what it finds.
std::pair<std::vector<double>, std::optional<double>> search(double start, int steps,
                                                             double capacity) {
  RateSearch s(start, steps);
  std::vector<double> tried;
  for (bool going = true; going;) {
    // Noted before record(), which moves on to the next rate.
    tried.push_back(s.rate());
    going = s.record(s.rate() <= capacity);
  }
  return {tried, s.best()};
}

TEST(RateSearch, DoublesThenNarrowsTheGapBetweenHeldAndNot) {
  struct Case {
    double start;
    int steps;
    double capacity;
    std::vector<double> tried;
    std::optional<double> best;
  };
  // In the first case 4000 is the first to fail; the two steps then try (2000 + 4000) / 2 = 3000,
  // which holds, and (3000 + 4000) / 2 = 3500, which does not.
  const Case cases[] = {
      {500, 2, 3000, {500, 1000, 2000, 4000, 3000, 3500}, 3000},
      {8000, 1, 3000, {8000, 4000, 2000, 3000}, 3000},
      {500, 0, 600, {500, 1000}, 500},
      {4, 0, 0.5, {4, 2, 1}, std::nullopt},  // no rate below 1/s
  };
  for (const auto& c : cases) {
    const auto [tried, best] = search(c.start, c.steps, c.capacity);
    // Exact comparison works here: doubling and halving these rates loses no digits in a double.
    EXPECT_EQ(tried, c.tried) << c.start << " " << c.capacity;
    EXPECT_EQ(best, c.best) << c.start << " " << c.capacity;
  }
}

}  // namespace
}  // namespace vorn::loadgen
