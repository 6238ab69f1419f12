/*
 * Runs the command line parser on argument lists and checks defaults, accepted options and
 * refusals. The tests go through parse(), which supplies the program name and a fixed interface
 * directory, and a refusal shows as empty settings with a message.
 */
#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace {

// The parser starts at index 1, so a program name has to come first or the first option would be
// skipped. It relies on the count alone, so the list needs no closing null pointer.
ParsedSettings parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vorn-service");
  return parse_command_line(static_cast<int>(args.size()), args.data(), "/web");
}

TEST(Settings, DefaultsServeLoopbackWithTheBuiltInterface) {
  const auto parsed = parse({"--data", "/tmp/d"});
  ASSERT_TRUE(parsed.settings);
  EXPECT_EQ(parsed.settings->host, "127.0.0.1");
  EXPECT_EQ(parsed.settings->port, 8787);
  EXPECT_EQ(parsed.settings->web_dir, "/web");
  EXPECT_EQ(parsed.settings->public_url, "http://127.0.0.1:8787");
  EXPECT_TRUE(parsed.settings->public_url_derived);
  EXPECT_EQ(parsed.settings->push_key.size(), 86u);
  EXPECT_TRUE(parsed.settings->cors_loopback_dev);
}

TEST(Settings, ReadsOptionsAndRefusesBadOnes) {
  const auto parsed = parse({"--listen", "0.0.0.0:9000", "--seed-demo", "--cors-origin",
                             "https://app.example", "--no-dev-origins", "--threads", "4",
                             "--push-key", "k", "--public-url", "https://vorn.example"});
  ASSERT_TRUE(parsed.settings);
  EXPECT_EQ(parsed.settings->host, "0.0.0.0");
  EXPECT_EQ(parsed.settings->port, 9000);
  EXPECT_TRUE(parsed.settings->seed_demo);
  // The new origin is last because the default one stays in front of it.
  EXPECT_EQ(parsed.settings->cors_origins.back(), "https://app.example");
  EXPECT_FALSE(parsed.settings->cors_loopback_dev);
  EXPECT_EQ(parsed.settings->threads, 4);
  EXPECT_EQ(parsed.settings->public_url, "https://vorn.example");
  EXPECT_FALSE(parsed.settings->public_url_derived);
  // The brackets are stripped for the host and put back in the derived address, so both directions
  // are covered.
  EXPECT_EQ(parse({"--listen", "[::1]:8080"}).settings->host, "::1");
  EXPECT_EQ(parse({"--listen", "[::1]:8080"}).settings->public_url, "http://[::1]:8080");

  // Each entry fails for its own reason: "8787" has no colon, 99999 exceeds 65535, "80x" has a
  // leftover character, and -1 is no unsigned number. "--data" and "--unknown" both stop at the
  // missing value, before the name is compared with the options that take one.
  const std::vector<std::vector<const char*>> bad = {
      {"--listen", "8787"},
      {"--listen", "host:99999"},
      {"--listen", "host:80x"},
      {"--threads", "0"},
      {"--threads", "many"},
      {"--body-limit", "10"},
      {"--push-key", ""},
      {"--data"},
      {"--unknown"},
      {"--max-connections", "0"},
      {"--max-connections-per-address", "-1"},
      {"--login-failures-per-account", "0"},
      {"--login-window", "0"},
  };
  for (const auto& args : bad) {
    const auto result = parse(args);
    EXPECT_FALSE(result.settings) << args.front();
    EXPECT_FALSE(result.message.empty());
  }
  EXPECT_TRUE(parse({"--help"}).help);
  // Every option the service takes is in the help text.
  for (const char* option : {"--admin-email", "--update-public-key", "--seed-demo", "--verbose"}) {
    EXPECT_NE(parse({"--help"}).message.find(option), std::string::npos) << option;
  }
}

TEST(Settings, ReadsConnectionAndSignInLimits) {
  // An empty command line is valid, as every setting has a default or is derived.
  const auto defaults = parse({});
  ASSERT_TRUE(defaults.settings);
  EXPECT_TRUE(defaults.settings->login_throttle);
  EXPECT_EQ(defaults.settings->max_connections, 0u);
  const auto parsed = parse({"--max-connections", "100", "--max-connections-per-address", "7",
                             "--login-failures-per-account", "3", "--login-failures-per-address",
                             "9", "--login-window", "60", "--no-login-throttle"});
  // Prints the parser's message on failure, which names the option that was refused.
  ASSERT_TRUE(parsed.settings) << parsed.message;
  EXPECT_EQ(parsed.settings->max_connections, 100u);
  EXPECT_EQ(parsed.settings->max_connections_per_address, 7u);
  EXPECT_EQ(parsed.settings->login_failures_per_account, 3);
  EXPECT_EQ(parsed.settings->login_failures_per_address, 9);
  EXPECT_EQ(parsed.settings->login_window, 60);
  EXPECT_FALSE(parsed.settings->login_throttle);
}

}  // namespace
}  // namespace vorn
