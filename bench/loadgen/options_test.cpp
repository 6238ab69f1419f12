/*
 * Feeds argument lists to parse_options as main does, and checks the settings that come out or the
 * reason given for refusing them.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::loadgen {
namespace {

Parsed parse(std::vector<const char*> args) {
  // parse_options starts at argv[1], so a program name must fill the first place or the first
  // option would be skipped.
  args.insert(args.begin(), "vorn-loadgen");
  return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, AddressesAreTakenInTurnAndMadeDistinctOnRequest) {
  const auto p = parse({"--url", "http://127.0.0.1:8080/api/board", "--path", "/api/page?after=x",
                        "--rate", "500", "-H", "Authorization: Bearer abc"});
  ASSERT_TRUE(p.options) << p.message;
  // A copy that can be changed: `unique` is switched on below without parsing again.
  Options o = *p.options;
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, "8080");
  EXPECT_EQ(o.rate, 500);
  EXPECT_EQ(o.headers.at(0), (std::pair<std::string, std::string>{"Authorization", "Bearer abc"}));
  EXPECT_EQ(o.target(0), "/api/board");
  EXPECT_EQ(o.target(1), "/api/page?after=x");
  EXPECT_EQ(o.target(2), "/api/board");
  o.unique = true;
  // 4 % 2 = 0 picks the first path, which has no query and gets "?"; 5 % 2 = 1 picks the second,
  // which has one and gets "&".
  EXPECT_EQ(o.target(4), "/api/board?_t=4");
  EXPECT_EQ(o.target(5), "/api/page?after=x&_t=5");
  // Without --bodies the result is null, not an empty string.
  EXPECT_EQ(o.body(0), nullptr);
}

TEST(Options, BadArgumentsAreRefusedWithTheReason) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{}, "--url is required"},
      {{"--url", "https://127.0.0.1:1/"}, "not an http://HOST:PORT address"},
      {{"--url", "http://127.0.0.1/"}, "not an http://HOST:PORT address"},
      {{"--url", "http://a:1/x", "--url", "http://b:1/y"}, "same host"},
      {{"--url", "http://a:1/x", "-c", "0"}, "-c expects"},
      {{"--url", "http://a:1/x", "--rate", "fast"}, "--rate expects"},
      {{"--url", "http://a:1/x", "--max-rate-p99", "5"}, "needs a starting --rate"},
      {{"--url", "http://a:1/x", "-H", "no colon"}, "-H expects"},
      {{"--url", "http://a:1/x", "--bodies", "/nonexistent/bodies"}, "cannot read"},
      {{"--url", "http://a:1/x", "--rate"}, "needs a value"},
      {{"--url", "http://a:1/x", "--fast"}, "unknown option"},
  };
  for (const auto& [args, reason] : cases) {
    const auto p = parse(args);
    EXPECT_FALSE(p.options) << reason;
    // The reason is searched for, not compared, because the usage text follows it in the message.
    EXPECT_NE(p.message.find(reason), std::string::npos) << p.message;
  }
}

}  // namespace
}  // namespace vorn::loadgen
