/*
 * Rebuilds a request target as text for logs, replacing secret-looking pieces with a fixed marker.
 * The path is judged one segment at a time by its shape and by the segment before it, whereas
 * query values are judged by their parameter's name alone.
 */
#include "http/redact.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vorn::http {
namespace {

constexpr std::string_view kRedacted = "[redacted]";

// Matches a word anywhere in the name, ignoring case, so "auth_key" and "Token" both count.
bool credential_name(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kWords = {"token",    "code",      "secret",
                                                             "password", "signature", "key"};
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

// Checks the 8-4-4-4-12 layout: dashes at indexes 8, 13, 18 and 23, hex digits of either case
// elsewhere.
bool uuid_like(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// A uuid also has over 24 letters, digits and dashes, so it is excluded explicitly to keep
// ordinary record ids readable.
bool opaque_word(std::string_view s) {
  return s.size() >= 24 && !uuid_like(s) && std::all_of(s.begin(), s.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_';
         });
}

// Path segments after which a uuid is an invitation's: its link works as a secret.
bool names_invitation(std::string_view s) {
  static constexpr std::array<std::string_view, 5> kWords = {
      "invite", "invitation", "accept-invite", "accept-invite-by-uuid", "enjoy-by-mail"};
  return std::find(kWords.begin(), kWords.end(), s) != kWords.end();
}

}  // namespace

std::string redacted_target(std::string_view path,
                            const std::map<std::string, std::string>& query) {
  std::string out;
  std::size_t start = 0;
  std::string_view previous;
  // The <= lets a path ending in '/' run once more with an empty segment; the break below ends the
  // loop.
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const bool secret = opaque_word(segment) || (names_invitation(previous) && uuid_like(segment));
    out.append(secret ? kRedacted : segment);
    // The raw segment is remembered, not the marker, because the next one is judged by it.
    previous = segment;
    if (slash == std::string_view::npos) break;
    out.push_back('/');
    start = slash + 1;
  }
  // The first parameter gets '?' and later ones '&'. They come out in the map's name order, which
  // may differ from the order received.
  char separator = '?';
  for (const auto& [name, value] : query) {
    out.push_back(separator);
    separator = '&';
    out.append(name).push_back('=');
    out.append(credential_name(name) ? kRedacted : std::string_view(value));
  }
  return out;
}

}  // namespace vorn::http
