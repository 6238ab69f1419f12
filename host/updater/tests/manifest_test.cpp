/*
 * Feeds update manifests to parse_manifest and checks which entry is chosen, which fields come out
 * and how each unusable reply is reported. Replies are built as JSON values and dumped to text, so
 * the parser sees what a server would send. A reply lists entries per platform or carries one url
 * and signature at the top level. Signatures come from a real fixture because the parser decodes
 * them, though nothing here verifies a payload.
 */
#include "manifest.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

using nlohmann::json;

// For this target the manifest keys are `linux-x86_64-tar.gz` and `linux-x86_64`, tried in that
// order.
const Target kLinux{"linux", "x86_64", "tar.gz"};

// The field holds the base64 of the complete signature file, whose own lines contain base64 as
// well, so decoding takes two steps.
std::string signature_field() { return testing::base64(testing::read_fixture("payload.txt.sig")); }

json entry(const std::string& url) { return {{"url", url}, {"signature", signature_field()}}; }

TEST(Manifest, PicksTheRunningPlatformsEntry) {
  const json reply = {
      {"version", "1.1.0"},
      {"notes", "Quicker boards"},
      {"pub_date", "2026-12-01T10:00:00Z"},
      {"platforms",
       {{"darwin-aarch64", entry("https://dl/mac.tar.gz")},
        {"linux-x86_64", entry("https://dl/linux.tar.gz")},
        {"linux-aarch64", entry("https://dl/arm.tar.gz")}}},
  };
  auto manifest = parse_manifest(reply.dump(), kLinux);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version.to_string(), "1.1.0");
  EXPECT_EQ(manifest->notes, "Quicker boards");
  EXPECT_EQ(manifest->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(manifest->url, "https://dl/linux.tar.gz");
  // The text comes from the fixture, without the `trusted comment: ` prefix of its line. Signing
  // the fixture again means updating it here.
  EXPECT_EQ(manifest->signature.trusted_comment, "timestamp:1765774800 file:payload.txt");
  // The raw reply is kept whole, including the entries of other platforms.
  EXPECT_EQ(manifest->raw, reply);
}

TEST(Manifest, PrefersTheEntryQualifiedByBundleType) {
  const json reply = {{"version", "1.1.0"},
                      {"platforms",
                       {{"linux-x86_64", entry("https://dl/plain")},
                        {"linux-x86_64-tar.gz", entry("https://dl/qualified")}}}};
  auto manifest = parse_manifest(reply.dump(), kLinux);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->url, "https://dl/qualified");
}

TEST(Manifest, UsesTopLevelUrlWithoutPlatforms) {
  json reply = entry("https://dl/any.tar.gz");
  reply["version"] = "v2.0.0";  // a tag-style version is read without its "v"
  // A null note counts as absent, just like the pub_date that this reply leaves out.
  reply["notes"] = nullptr;
  auto manifest = parse_manifest(reply.dump(), kLinux);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->url, "https://dl/any.tar.gz");
  EXPECT_EQ(manifest->version.to_string(), "2.0.0");
  EXPECT_FALSE(manifest->notes);
  EXPECT_FALSE(manifest->pub_date);
}

// Each row spoils one thing in a good reply, so the expected message can only come from that
// defect.
TEST(Manifest, ReportsEachUnusableReply) {
  // The base is taken by value, so changing it leaves the shared good reply as it was.
  const auto with = [](json base, const std::string& key, json value) {
    base[key] = std::move(value);
    return base.dump();
  };
  // The good reply has its url and signature at the top level. They remain in the rows that add
  // `platforms`, which shows that a missing or incomplete platform entry is an error and does not
  // fall back to them.
  const json good = [] {
    json reply = entry("https://dl/a");
    reply["version"] = "1.1.0";
    return reply;
  }();
  const struct {
    const char* name;
    std::string body;
    std::string error_start;
  } cases[] = {
      {"not json", "<html>", "the update manifest is not a JSON object"},
      {"array", "[]", "the update manifest is not a JSON object"},
      {"no version",
       [&] {
         json r = good;
         r.erase("version");
         return r.dump();
       }(),
       "the update manifest has no `version`"},
      {"bad version", with(good, "version", "1.1"), "invalid version `1.1`"},
      {"numeric version", with(good, "version", 11), "invalid type for `version`"},
      {"bad pub_date", with(good, "pub_date", "yesterday"), "invalid value for `pub_date`:"},
      {"pub_date without zone", with(good, "pub_date", "2026-12-01T10:00:00"),
       "invalid value for `pub_date`:"},
      {"pub_date 31 November", with(good, "pub_date", "2026-11-31T10:00:00Z"),
       "invalid value for `pub_date`:"},
      {"no url",
       [&] {
         json r = good;
         r.erase("url");
         return r.dump();
       }(),
       "the update manifest has no `url`"},
      {"empty signature", with(good, "signature", ""), "the update manifest has no `signature`"},
      {"undecodable signature", with(good, "signature", "not*base64"),
       "The signature could not be decoded"},
      {"signature of no sig file", with(good, "signature", testing::base64("hello")),
       "The signature is not a minisign signature"},
      {"platform missing", with(good, "platforms", {{"darwin-x86_64", entry("https://dl/mac")}}),
       "the platform `linux-x86_64` was not found in the update manifest"},
      {"platform entry without signature",
       with(good, "platforms", {{"linux-x86_64", {{"url", "https://dl/l"}}}}),
       "the update manifest has no `signature` for the platform `linux-x86_64`"},
      {"platforms not an object", with(good, "platforms", json::array()),
       "invalid type for `platforms`"},
  };
  for (const auto& c : cases) {
    auto manifest = parse_manifest(c.body, kLinux);
    ASSERT_FALSE(manifest) << c.name;
    // Searching backwards from position 0 matches only at the start, so this is a prefix test.
    // Whatever follows, such as the details after `pub_date`:, is left open.
    EXPECT_EQ(manifest.error().rfind(c.error_start, 0), 0u) << c.name << ": " << manifest.error();
  }
}

// Fields are checked by range and calendar: 2000 is a leap year because 400 divides it, while 1900
// is not. Second 60 is accepted as a leap second, even at 23:59:60-11:30, which is 11:29:60 in
// UTC, but 61 is refused.
TEST(Manifest, AcceptsRfc3339TimesOnly) {
  for (const char* text :
       {"2026-12-01T10:00:00Z", "2026-12-01t10:00:00z", "2026-12-01T10:00:00.123456Z",
        "2026-12-01T10:00:00+03:00", "2026-12-01T23:59:60-11:30", "2024-02-29T00:00:00Z",
        "2000-02-29T00:00:00Z"}) {
    EXPECT_TRUE(is_rfc3339_time(text)) << text;
  }
  // These are near misses: a missing zone or seconds, a space for the T, a fraction without
  // digits, an offset without its colon, or text after the end.
  for (const char* text :
       {"", "2026-12-01", "2026-12-01T10:00Z", "2026-12-01 10:00:00Z", "2026-13-01T10:00:00Z",
        "2026-12-00T10:00:00Z", "2025-02-29T00:00:00Z", "1900-02-29T00:00:00Z",
        "2026-12-01T24:00:00Z", "2026-12-01T10:60:00Z", "2026-12-01T10:00:61Z",
        "2026-12-01T10:00:00.Z", "2026-12-01T10:00:00+0300", "2026-12-01T10:00:00+24:00",
        "2026-12-01T10:00:00Zjunk", "Mon, 01 Dec 2026 10:00:00 GMT", "2026-12-01T10:00:00"}) {
    EXPECT_FALSE(is_rfc3339_time(text)) << text;
  }
}

}  // namespace
}  // namespace vorn::updater
