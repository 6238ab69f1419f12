/*
 * Checks how an update address is built from a template and a platform, and how the running
 * platform is named. The expected addresses are compared in full, so a change in escaping or in a
 * variable's spelling shows at once.
 */
#include "endpoint.hpp"

#include <gtest/gtest.h>

namespace vorn::updater {
namespace {

// Braces may arrive percent-encoded in either letter case. In the value `1.0/../x?y` the slashes
// become %2F and the question mark %3F, while dots, dashes and plus signs stay as they are.
TEST(Endpoint, FillsEveryVariableInPlainAndEncodedSpelling) {
  const Target linux_x64{"linux", "x86_64", "tar.gz"};
  const struct {
    const char* template_text;
    const char* version;
    const char* expected;
  } cases[] = {
      {"https://h/api/desktop/updates/{{target}}-{{arch}}/{{current_version}}", "1.0.2",
       "https://h/api/desktop/updates/linux-x86_64/1.0.2"},
      {"https://h/u/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D", "1.0.2",
       "https://h/u/linux-x86_64/1.0.2"},
      {"https://h/u/%7b%7btarget%7d%7d/{{bundle_type}}", "1.0.2", "https://h/u/linux/tar.gz"},
      {"https://h/u?v={{current_version}}&again={{current_version}}", "1.0.2-rc.1+b7",
       "https://h/u?v=1.0.2-rc.1+b7&again=1.0.2-rc.1+b7"},
      // A value never adds path segments or query parts of its own.
      {"https://h/u/{{current_version}}", "1.0/../x?y", "https://h/u/1.0%2F..%2Fx%3Fy"},
      {"https://h/static", "1.0.2", "https://h/static"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_endpoint(c.template_text, linux_x64, c.version), c.expected) << c.template_text;
  }
}

// The expectations are compiled in per platform; on others only a non-empty architecture is
// required.
TEST(Endpoint, NamesThisPlatform) {
  const Target target = running_target();
#if defined(__linux__)
  EXPECT_EQ(target.os, "linux");
#endif
#if defined(__x86_64__)
  EXPECT_EQ(platform_key(target), target.os + "-x86_64");
#endif
  EXPECT_FALSE(target.arch.empty());
}

}  // namespace
}  // namespace vorn::updater
