/*
 * Checks admission at both caps, the return of slots through destruction and moves, and the
 * arithmetic of connection_cap.
 */
#include "net/connection_limits.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::net {
namespace {

TEST(ConnectionLimits, CapsEachAddressAndTheTotalAndGivesSlotsBack) {
  ConnectionLimits limits(3, 2);
  std::vector<ConnectionLimits::Slot> held;
  held.push_back(*limits.admit("10.0.0.1"));
  held.push_back(*limits.admit("10.0.0.1"));
  EXPECT_FALSE(limits.admit("10.0.0.1")) << "third from one address";
  held.push_back(*limits.admit("10.0.0.2"));
  EXPECT_FALSE(limits.admit("10.0.0.3")) << "total reached";
  EXPECT_EQ(limits.open(), 3u);

  // Erasing the front shifts the later slots down by move assignment, so the overwritten slot must
  // be released exactly once.
  held.erase(held.begin());  // one of 10.0.0.1's connections ends
  EXPECT_EQ(limits.open(), 2u);
  auto again = limits.admit("10.0.0.1");
  ASSERT_TRUE(again);
  // A slot moved elsewhere (an HTTP session becoming a push session) counts once.
  ConnectionLimits::Slot moved = std::move(*again);
  // The slot left in again was moved from, so destroying it must not lower the count.
  again.reset();
  EXPECT_EQ(limits.open(), 3u);
  held.clear();
  EXPECT_EQ(limits.open(), 1u);
}

TEST(ConnectionLimits, TotalCapLeavesDescriptorsForTheRest) {
  struct Case {
    std::size_t configured, descriptors, expected;
  };
  // With 10 descriptors the reserve is 5 and 5 would remain, so the floor of 8 applies.
  for (const auto& c :
       std::vector<Case>{{0, 64, 32}, {0, 20000, 19936}, {0, 10, 8}, {500, 64, 500}, {0, 0, 8}}) {
    EXPECT_EQ(connection_cap(c.configured, c.descriptors), c.expected)
        << c.configured << " / " << c.descriptors;
  }
}

}  // namespace
}  // namespace vorn::net
