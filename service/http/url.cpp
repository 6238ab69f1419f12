/*
 * Converts between raw text and percent-encoded text and splits form data into names and values.
 * Both parse_form overloads share one parser, which cuts the text at its separators before
 * decoding, so an encoded %26 or %3D stays part of a name or value.
 */
#include "http/url.hpp"

#include <cctype>

namespace vorn::http {
namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> percent_decode(std::string_view text, bool plus_as_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two more characters must follow the percent sign, so "%4" at the end is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For example, "%21" gives 2 * 16 + 1 = 33, which is '!'.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_as_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string percent_encode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes above 127 positive, as isalnum and the kDigits index require.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

bool parse_form(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  while (!text.empty()) {
    const auto amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    // npos + 1 would wrap to 0 and leave the text unchanged, so the last pair needs its own case
    // to end the loop.
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first '=' separates: "a=b=c" gives the value "b=c", and "flag" gives an empty
    // value.
    const auto eq = pair.find('=');
    auto key = percent_decode(pair.substr(0, eq), true);
    auto value = percent_decode(
        eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
    if (!key || !value) return false;
    out.emplace_back(std::move(*key), std::move(*value));
  }
  return true;
}

bool parse_form(std::string_view text, std::map<std::string, std::string>& out) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // The map is filled only after the whole text has parsed, so a bad escape leaves it unchanged,
  // whereas the vector overload keeps the pairs read before it.
  if (!parse_form(text, pairs)) return false;
  for (auto& [key, value] : pairs) out[std::move(key)] = std::move(value);
  return true;
}

}  // namespace vorn::http
