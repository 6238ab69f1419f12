#include "version.hpp"

#include <gtest/gtest.h>

namespace vorn::updater {
namespace {

Version v(const char* text) {
  auto parsed = parse_version(text);
  EXPECT_TRUE(parsed) << text << ": " << parsed.error();
  return parsed ? *parsed : Version{};
}

TEST(VersionOrder, FollowsSemanticVersionPrecedence) {
  // Each entry is strictly below the next.
  const char* ascending[] = {
      "0.9.9",
      "1.0.0-0.3.7",
      "1.0.0-alpha",
      "1.0.0-alpha.1",
      "1.0.0-alpha.beta",
      "1.0.0-beta",
      "1.0.0-beta.2",
      "1.0.0-beta.11",
      "1.0.0-rc.1",
      "1.0.0",
      "1.0.2-rc.1",
      "1.0.2",
      "1.0.10",
      "1.2.0",
      "1.9.0",
      "1.10.0",
      "1.11.0",
      "2.0.0-x-y",
      "2.0.0",
      "10.0.0",
      "18446744073709551615.0.0",
  };
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    for (std::size_t j = i + 1; j < std::size(ascending); ++j) {
      EXPECT_LT(v(ascending[i]), v(ascending[j])) << ascending[i] << " < " << ascending[j];
      EXPECT_GT(v(ascending[j]), v(ascending[i])) << ascending[j] << " > " << ascending[i];
    }
  }
}

TEST(VersionOrder, IgnoresBuildMetadataButKeepsIt) {
  EXPECT_EQ(v("1.0.2+build.5"), v("1.0.2"));
  EXPECT_EQ(v("1.0.2-rc.1+abc"), v("1.0.2-rc.1+def"));
  EXPECT_EQ(v("1.0.2-rc.1+exp.sha.5114f85").to_string(), "1.0.2-rc.1+exp.sha.5114f85");
  // Numeric pre-release identifiers compare as numbers, even past 64 bits.
  EXPECT_LT(v("1.0.0-99999999999999999999"), v("1.0.0-100000000000000000000"));
}

TEST(VersionParse, RefusesWhatIsNotASemanticVersion) {
  for (const char* text : {"",
                           "1",
                           "1.0",
                           "1.0.0.0",
                           "01.0.0",
                           "1.02.0",
                           "1.0.0-",
                           "1.0.0-01",
                           "1.0.0-a..b",
                           "1.0.0+",
                           "1.0.0+a..b",
                           "1.0.0-a_b",
                           "a.b.c",
                           " 1.0.0",
                           "1.0.0 ",
                           "1..0",
                           "18446744073709551616.0.0",
                           "-1.0.0",
                           "1.0.0-rc.1+",
                           "v1.0.0"}) {
    EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vorn::updater
