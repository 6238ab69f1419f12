/*
 * Reads version text into its parts and orders two versions by semantic-versioning precedence.
 * parse_version cuts the text from the right, taking the build after the first plus and then the
 * pre-release after the first dash, and needs exactly three numbers in what is left. compare
 * depends on the parser having refused leading zeros in numeric pre-release identifiers, because
 * digit strings are ordered by length first. The build part is checked and stored for to_string
 * but plays no part in compare.
 */
#include "version.hpp"

#include <algorithm>
#include <charconv>

namespace vorn::updater {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty text fails, which is how `1.2.3-` and `1.2.3-a..b` are refused once split_dots has handed
// over their empty parts.
bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits only, no leading zero, fits 64 bits.
bool parse_number(std::string_view text, std::uint64_t& out) {
  if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
  // from_chars reports a value that does not fit as an error; 18446744073709551616 is the smallest
  // one refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    // Without a further dot, npos - start is a huge count that substr clips to the end of the
    // text. Empty parts are kept, so `1..2` gives three parts and an empty text gives one.
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    // Leading zeros are refused at parse time, so length then text orders numbers of any size.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string Version::to_string() const {
  std::string text =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  for (std::size_t i = 0; i < pre_release.size(); ++i) {
    text += (i == 0 ? '-' : '.');
    text += pre_release[i];
  }
  if (!build.empty()) text += '+' + build;
  return text;
}

Result<Version> parse_version(std::string_view text) {
  const auto invalid = [&] { return Error{"invalid version `" + std::string(text) + "`"}; };
  std::string_view rest = text;
  Version version;
  // The build is cut off first because it may hold dashes itself: `1.2.3+a-b` has no pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    const auto build = rest.substr(plus + 1);
    for (const auto part : split_dots(build)) {
      if (!is_identifier(part)) return invalid();
    }
    version.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (const auto part : split_dots(rest.substr(dash + 1))) {
      // `rc.0` passes and `rc.01` does not, while build parts may carry leading zeros.
      if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0')) {
        return invalid();
      }
      version.pre_release.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  const auto core = split_dots(rest);
  if (core.size() != 3 || !parse_number(core[0], version.major) ||
      !parse_number(core[1], version.minor) || !parse_number(core[2], version.patch)) {
    return invalid();
  }
  return version;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // A release outranks any of its pre-releases.
  if (a.pre_release.empty() && b.pre_release.empty()) return std::strong_ordering::equal;
  if (a.pre_release.empty()) return std::strong_ordering::greater;
  if (b.pre_release.empty()) return std::strong_ordering::less;
  const auto common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    // The first differing identifier decides: `rc.9` is below `rc.10`, since one digit is shorter
    // than two.
    if (auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order;
    }
  }
  // With an equal beginning the longer list wins: `1.0.0-rc` is below `1.0.0-rc.1`.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace vorn::updater
