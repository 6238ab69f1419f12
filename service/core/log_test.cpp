/*
 * Pins the escaping of log text with pairs of input and expected output.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::log {
namespace {

TEST(Log, EscapesWhatCouldForgeOrHideALine) {
  // The explicit length 8 keeps the embedded NUL in the string; the accented entry shows that
  // UTF-8 passes through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GET /api/health", "GET /api/health"},
      {"GET /a\n2026-01-01T00:00:00Z [info] forged",
       "GET /a\\x0a2026-01-01T00:00:00Z [info] forged"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"cr\rtab\tdel\x7f", "cr\\x0dtab\\x09del\\x7f"},
      {"back\\x0a", "back\\x5cx0a"},
      {"Organização", "Organização"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escaped(in), out) << in;
}

}  // namespace
}  // namespace vorn::log
