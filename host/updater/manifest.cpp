/*
 * Turns the endpoint's JSON reply into a Manifest, stopping with an error at the first field that
 * is missing or malformed. Text fields go through optional_text, on which required_text builds.
 * The version, notes and date come from the top level; then one pointer settles on either the top
 * level or a platform's object, and the URL and signature are read through it. The signature is
 * only decoded here, not checked against an archive.
 */
#include "manifest.hpp"

namespace vorn::updater {
namespace {

using nlohmann::json;

// Reads exactly `count` decimal digits, so signs and spaces fail. `out` may hold a partial number
// after a failure; use it only when the result is true.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year through the 400 rule,
// while 1900 is not.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// An optional text field: absent and null both mean "not given"; any other type is an error.
Result<std::optional<std::string>> optional_text(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) {
    return Error{std::string("invalid type for `") + name + "` in the update manifest"};
  }
  return std::optional<std::string>(it->get<std::string>());
}

// An empty string counts as missing. `where` is appended to the message to say which object lacked
// the field.
Result<std::string> required_text(const json& object, const char* name, std::string_view where) {
  auto text = optional_text(object, name);
  if (!text) return Error{text.error()};
  if (!*text || (*text)->empty()) {
    return Error{std::string("the update manifest has no `") + name + "`" + std::string(where)};
  }
  return std::move(**text);
}

}  // namespace

bool is_rfc3339_time(std::string_view t) {
  int year, month, day, hour, minute, second;
  // The size test comes before the first direct index. Twenty characters is the shortest form, as
  // in "2026-12-15T04:57:05Z".
  if (!digits_at(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits_at(t, 5, 2, month) ||
      t[7] != '-' || !digits_at(t, 8, 2, day) || (t[10] != 'T' && t[10] != 't') ||
      !digits_at(t, 11, 2, hour) || t[13] != ':' || !digits_at(t, 14, 2, minute) || t[16] != ':' ||
      !digits_at(t, 17, 2, second)) {
    return false;
  }
  // The month range is tested before days_in_month uses it. Second 60 is allowed for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
      minute > 59 || second > 60) {
    return false;
  }
  // Index 19 is the first character after the seconds; it exists because the size is at least 20.
  std::size_t at = 19;
  if (t[at] == '.') {
    const auto start = ++at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    // A point must be followed by at least one digit.
    if (at == start) return false;
  }
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) return at + 1 == t.size();
  int offset_hour, offset_minute;
  // An offset such as "+02:00" takes six characters. Testing the length first keeps the later
  // indexes in range and rules out trailing text.
  return at + 6 == t.size() && (t[at] == '+' || t[at] == '-') &&
         digits_at(t, at + 1, 2, offset_hour) && t[at + 3] == ':' &&
         digits_at(t, at + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

Result<Manifest> parse_manifest(std::string_view body, const Target& target) {
  Manifest manifest;
  // With exceptions off, a syntax error yields a discarded value, which the next test catches.
  manifest.raw = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (manifest.raw.is_discarded() || !manifest.raw.is_object()) {
    return Error{"the update manifest is not a JSON object"};
  }
  const json& raw = manifest.raw;

  auto version_text = required_text(raw, "version", "");
  if (!version_text) return Error{version_text.error()};
  // Release tooling often tags "v1.2.3"; the version itself starts at the number.
  std::string_view version_view = *version_text;
  if (!version_view.empty() && version_view[0] == 'v') version_view.remove_prefix(1);
  auto version = parse_version(version_view);
  if (!version) return Error{version.error()};
  manifest.version = std::move(*version);

  auto notes = optional_text(raw, "notes");
  if (!notes) return Error{notes.error()};
  manifest.notes = std::move(*notes);

  auto pub_date = optional_text(raw, "pub_date");
  if (!pub_date) return Error{pub_date.error()};
  if (*pub_date && !is_rfc3339_time(**pub_date)) {
    return Error{"invalid value for `pub_date`: `" + **pub_date + "` is not an RFC 3339 time"};
  }
  manifest.pub_date = std::move(*pub_date);

  // Points into `manifest.raw`, so that value must stay unchanged until the last field is read.
  const json* entry = &raw;
  std::string where;
  if (const auto platforms = raw.find("platforms");
      platforms != raw.end() && !platforms->is_null()) {
    if (!platforms->is_object())
      return Error{"invalid type for `platforms` in the update manifest"};
    const auto key = platform_key(target);
    auto found = platforms->end();
    if (!target.bundle_type.empty()) found = platforms->find(key + '-' + target.bundle_type);
    if (found == platforms->end()) found = platforms->find(key);
    // Once `platforms` is given, a missing entry is an error; the top-level `url` is not used
    // instead.
    if (found == platforms->end()) {
      return Error{"the platform `" + key + "` was not found in the update manifest"};
    }
    if (!found->is_object()) {
      return Error{"invalid type for the platform `" + key + "` in the update manifest"};
    }
    entry = &*found;
    where = " for the platform `" + key + "`";
  }

  auto url = required_text(*entry, "url", where);
  if (!url) return Error{url.error()};
  manifest.url = std::move(*url);
  auto signature_text = required_text(*entry, "signature", where);
  if (!signature_text) return Error{signature_text.error()};
  manifest.signature_text = std::move(*signature_text);
  auto signature = decode_signature_field(manifest.signature_text);
  if (!signature) return Error{signature.error()};
  manifest.signature = std::move(*signature);
  return manifest;
}

}  // namespace vorn::updater
