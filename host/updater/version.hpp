// Semantic versions (major.minor.patch, pre-release, build metadata) and their precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace vorn::updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
  std::string build;                     // kept for display, ignored by comparison

  std::string to_string() const;
};

Result<Version> parse_version(std::string_view text);

// Precedence: numbers first; a pre-release sorts before its release; pre-release identifiers
// compare numerically when both are numeric, numeric below alphanumeric, then by length.
std::strong_ordering compare(const Version& a, const Version& b);

inline bool operator==(const Version& a, const Version& b) { return compare(a, b) == 0; }
inline std::strong_ordering operator<=>(const Version& a, const Version& b) {
  return compare(a, b);
}

}  // namespace vorn::updater
