/*
 * Parses version text into comparable parts, orders two parsed versions and decides whether an
 * installation falls inside a rollout percentage. Parsing cuts from the right: build metadata
 * first, then the pre-release, and what remains must be three numbers. Comparison takes two
 * results of that parser and leans on its rule that numeric identifiers have no leading zero. No
 * state is kept between calls, so the same input gives the same answer in every process.
 */
#include "api/releases/release_version.hpp"

#include <charconv>

#include "core/crypto.hpp"

namespace vorn::api {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Accepts 0 but not 03, and refuses a value too large for the type, where from_chars reports an
// error instead of wrapping.
std::optional<unsigned long long> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Empty pieces are kept, so "1..2" gives three parts and an empty text gives one; the checks on
// each part then reject them.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = s.find(by, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  // Build metadata: dot-separated, non-empty identifiers of [0-9A-Za-z-]; ignored by precedence.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!identifier(id)) return std::nullopt;
    }
    // Metadata goes before the search for a dash because it may hold dashes itself: 1.0.0+a-b has
    // no pre-release.
    text = text.substr(0, plus);
  }
  std::string_view pre;
  bool has_pre = false;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    has_pre = true;
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  ReleaseVersion v;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (has_pre) {
    for (auto id : split(pre, '.')) {
      // Numeric pre-release identifiers carry no leading zero.
      if (!identifier(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) {
        return std::nullopt;
      }
      v.pre.emplace_back(id);
    }
  }
  return v;
}

int compare_versions(const ReleaseVersion& a, const ReleaseVersion& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() || b.pre.empty()) {
    return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  }
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const bool an = all_digits(a.pre[i]), bn = all_digits(b.pre[i]);
    if (an && bn) {
      // Without leading zeros the longer number is the larger, so 9 ranks below 10 with no
      // conversion that could overflow; equal lengths fall through to the text comparison.
      if (a.pre[i].size() != b.pre[i].size()) return a.pre[i].size() < b.pre[i].size() ? -1 : 1;
    } else if (an != bn) {
      return an ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    }
    if (const int c = a.pre[i].compare(b.pre[i]); c != 0) return c < 0 ? -1 : 1;
  }
  // With all shared identifiers equal, the longer list wins: 1.0.0-rc ranks below 1.0.0-rc.1.
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

bool in_rollout(std::string_view install_id, long long release_id, double percent) {
  if (percent >= 100) return true;
  if (percent <= 0 || install_id.empty()) return false;
  const std::string digest =
      crypto::sha256_hex(std::string(install_id) + ":" + std::to_string(release_id));
  // First 8 hex digits as a number, scaled to [0, 100).
  const double bucket =
      static_cast<double>(std::stoul(digest.substr(0, 8), nullptr, 16)) / 4294967296.0 * 100.0;
  // Strictly below: the digits 80000000 give a bucket of 50, outside at 50 percent and inside at
  // 51.
  return bucket < percent;
}

}  // namespace vorn::api
