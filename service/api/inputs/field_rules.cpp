#include "api/inputs/field_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "api/request_fields.hpp"

namespace vorn::api {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes of UTF-8 text can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The month is checked before it indexes kDays. February gets its 29th day in 2024 and 2000, but
// not in 1900, which divides by 100 and not by 400.
bool real_day(int year, int month, int day) {
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The patterns in read_date let only digits through to std::stoi; seconds are empty when the text
// had none.
bool real_time(const std::string& hours, const std::string& minutes, const std::string& seconds) {
  return std::stoi(hours) < 24 && std::stoi(minutes) < 60 &&
         (seconds.empty() || std::stoi(seconds) < 60);
}

// Whether the text is a date in one of the read forms; `with_time` tells whether it held a time.
bool read_date(const std::string& text, bool& with_time) {
  static const std::regex kIso(
      R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:?\d{2})?)?)");
  // Groups 4 to 6 are hours, minutes and seconds here as in kIso, so the code after the branches
  // reads either match. Keep that numbering when changing a pattern.
  static const std::regex kDayFirst(R"((\d{2})/(\d{2})/(\d{4})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?)");
  std::smatch m;
  int year = 0;
  int month = 0;
  int day = 0;
  if (std::regex_match(text, m, kIso)) {
    year = std::stoi(m[1]);
    month = std::stoi(m[2]);
    day = std::stoi(m[3]);
  } else if (std::regex_match(text, m, kDayFirst)) {
    day = std::stoi(m[1]);
    month = std::stoi(m[2]);
    year = std::stoi(m[3]);
  } else {
    return false;
  }
  with_time = m[4].matched;
  if (with_time && !real_time(m[4], m[5], m[6])) return false;
  return real_day(year, month, day);
}

bool is_number(const std::string& text) {
  static const std::regex kNumber(R"([-+]?(\d+([.,]\d+)?|[.,]\d+)([eE][-+]?\d{1,3})?)");
  // The length is tested first, so the pattern never runs on a long text.
  return text.size() <= 64 && std::regex_match(text, kNumber);
}

// A web address or a bare host with a path; the only schemes taken are http, https and mailto, so
// that a link can never run script when opened.
bool is_link(const std::string& text) {
  if (text.size() > 2048) return false;
  for (const unsigned char c : text)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  static const std::regex kScheme(R"(([A-Za-z][A-Za-z0-9+.-]*):.*)");
  static const std::regex kHostPort(R"([A-Za-z0-9.-]+:\d{1,5}(/.*)?)");
  std::smatch m;
  // A host with a port also looks like a scheme: "example.com:8080/x" would read as scheme
  // "example.com". kHostPort sends it on to kBare, which still wants a dot in the host.
  if (std::regex_match(text, m, kScheme) && !std::regex_match(text, kHostPort)) {
    const std::string scheme = lower(m[1].str());
    // "mailto:" is 7 characters, so something must follow it.
    if (scheme == "mailto") return text.size() > 7;
    if (scheme != "http" && scheme != "https") return false;
    const auto rest = text.substr(scheme.size() + 1);
    return rest.starts_with("//") && rest.size() > 2;
  }
  // Without a scheme: something like "example.com/page".
  static const std::regex kBare(R"([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+(:\d{1,5})?([/?#].*)?)");
  return std::regex_match(text, kBare);
}

}  // namespace

std::string canonical_field_type(std::string_view name) {
  const std::string type = lower(trimmed(name));
  if (type == "datetime") return "datetime-local";
  if (type == "site" || type == "website") return "link";
  if (type == "relatition") return "relation";
  static constexpr std::array<std::string_view, 8> kTypes = {
      "text", "number", "link", "date", "datetime-local", "select", "relation", "file"};
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end() ? type : std::string();
}

bool is_cleared_value(std::string_view text) {
  const std::string value = lower(trimmed(text));
  return value.empty() || value == "null" || value == "undefined";
}

ValueProblem check_field_value(std::string_view type, std::string_view text) {
  const std::string value(text);
  if (value.size() > kMaxValueLength) return ValueProblem::kTooLong;
  bool with_time = false;
  if (type == "number") return is_number(value) ? ValueProblem::kNone : ValueProblem::kNumber;
  if (type == "link") return is_link(value) ? ValueProblem::kNone : ValueProblem::kLink;
  // A day without a time is read as its midnight, so both date types take every form.
  if (type == "date" || type == "datetime-local")
    return read_date(value, with_time) ? ValueProblem::kNone : ValueProblem::kDate;
  // Other types have only the length limit here.
  return ValueProblem::kNone;
}

std::optional<InputVisibility> input_visibility_for(std::string_view option) {
  // The detail shows a field whose view option is "BOTH" or "ONLY_DETAIL"; the face one not hidden.
  if (option == "BOTH") return InputVisibility{false, "BOTH"};
  if (option == "CARD") return InputVisibility{false, "ONLY_CARD"};
  if (option == "DETAIL") return InputVisibility{true, "ONLY_DETAIL"};
  if (option == "NONE") return InputVisibility{true, "ONLY_CARD"};
  return std::nullopt;
}

}  // namespace vorn::api
