/*
 * Compares whole redacted targets with their expected text, covering secrets that must vanish as
 * well as ordinary paths and ids that must stay readable.
 */
#include "http/redact.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::http {
namespace {

TEST(RedactedTarget, HidesTokensInPathsAndQueries) {
  struct Case {
    std::string path;
    std::map<std::string, std::string> query;
    std::string expected;
  };
  // The same uuid appears after several segments: it is hidden after "invite", "enjoy-by-mail" and
  // "invitation", but kept after "recover-enterprise" and "enterprise". Expected queries follow
  // the map's byte order, in which "Token" sorts before "lang" because upper case comes first. The
  // asset name stays, being shorter than 24 characters and holding a dot.
  const std::vector<Case> cases = {
      {"/api/health", {}, "/api/health"},
      {"/recover-enterprise/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/"
       "Zx8_kLm3-Qr5tUv7wXy9zA1bC3dE5fG7hI9jK1lM3n",
       {},
       "/recover-enterprise/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/[redacted]"},
      {"/reset-password", {{"token", "abc"}}, "/reset-password?token=[redacted]"},
      {"/email-verified",
       {{"Token", "abc"}, {"lang", "en"}},
       "/email-verified?Token=[redacted]&lang=en"},
      {"/apps/vorn/events",
       {{"auth_key", "k"}, {"auth_signature", "s"}, {"body_md5", "m"}},
       "/apps/vorn/events?auth_key=[redacted]&auth_signature=[redacted]&body_md5=m"},
      {"/api/users/all-enterprises", {{"page", "2"}}, "/api/users/all-enterprises?page=2"},
      {"/assets/index-3f9a8b7c.js", {}, "/assets/index-3f9a8b7c.js"},
      {"/invite/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c", {}, "/invite/[redacted]"},
      {"/api/enterprise/enjoy-by-mail/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c",
       {},
       "/api/enterprise/enjoy-by-mail/[redacted]"},
      {"/api/enterprise/invitation/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/resend",
       {},
       "/api/enterprise/invitation/[redacted]/resend"},
      {"/api/enterprise/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/uuid",
       {},
       "/api/enterprise/0b6f1c2e-8a4d-4f7e-9c1a-2d3e4f5a6b7c/uuid"},
      {"/a\nb", {}, "/a\nb"},  // control characters are the log's to escape
  };
  // The path is printed on failure to tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(redacted_target(c.path, c.query), c.expected) << c.path;
}

}  // namespace
}  // namespace vorn::http
