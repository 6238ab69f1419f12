/*
 * Turns the JSON fields of a card request into checked values. CardFieldReader looks each field up
 * in the body, hands dates and priorities to parse_card_date and parse_priority, and collects
 * failures in one shared error list instead of stopping at the first. A rejected date or priority
 * comes back as present with no value, exactly like a cleared one, so the error list must be
 * checked before a change is applied.
 */
#include "api/cards/card_input.hpp"

#include <array>
#include <cctype>
#include <cstdio>

#include "api/cards/card_texts.hpp"
#include "api/request_fields.hpp"

namespace vorn::api {
namespace {

// Reads exactly `count` decimal digits, so signs, blanks and short text fail. On failure `out` may
// already hold a partial number and must not be used.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
  if (from + count > text.size()) return false;
  out = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

bool valid_day(int year, int month, int day) {
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table gives February 29 days, so only common years need the exception: 2026 yields 28,
  // 2024 yields 29.
  const int last = month == 2 && !leap ? 28 : kDays[static_cast<std::size_t>(month - 1)];
  return day <= last;
}

std::string format(int year, int month, int day, int hour, int minute, int second) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return buffer;
}

// "HH:mm" or "HH:mm:ss" at `from`, up to the end of the text.
bool read_time(std::string_view text, std::size_t from, int& hour, int& minute, int& second) {
  second = 0;
  // The order matters: digits() and the size check prove that the separator and minutes exist
  // before they are indexed.
  if (!digits(text, from, 2, hour) || text.size() < from + 5 || text[from + 2] != ':' ||
      !digits(text, from + 3, 2, minute))
    return false;
  if (text.size() == from + 8) {
    if (text[from + 5] != ':' || !digits(text, from + 6, 2, second)) return false;
  } else if (text.size() != from + 5) {
    return false;
  }
  return hour < 24 && minute < 60 && second < 60;
}

}  // namespace

std::optional<std::string> parse_card_date(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test comes first because the later operands index into the text. A mismatch here is
  // not final, as the day-first form below is still tried.
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && digits(text, 0, 4, year) &&
      digits(text, 5, 2, month) && digits(text, 8, 2, day)) {
    if (!valid_day(year, month, day)) return std::nullopt;
    if (text.size() == 10) return format(year, month, day, 0, 0, 0);
    if (text[10] == ' ') {
      if (!read_time(text, 11, hour, minute, second)) return std::nullopt;
      return format(year, month, day, hour, minute, second);
    }
    if (text[10] == 'T') {
      // ISO 8601: the time, an optional fraction and an optional zone.
      const std::string_view rest = text.substr(11);
      // Cuts the clock off at its fraction or zone: "14:05:09-03:00" ends at 8. With neither,
      // `end` is npos and the whole rest is the clock.
      std::size_t end = rest.find_first_of("Z+-.");
      const std::string_view clock = rest.substr(0, end);
      if (!read_time(clock, 0, hour, minute, second)) return std::nullopt;
      if (end != std::string_view::npos && rest[end] == '.') {
        std::size_t after = end + 1;
        while (after < rest.size() && std::isdigit(static_cast<unsigned char>(rest[after])))
          ++after;
        // A dot needs at least one digit after it. Otherwise `end` moves past the fraction, from 8
        // to 12 in "14:05:09.000Z", leaving "Z" as the zone.
        if (after == end + 1) return std::nullopt;
        end = after;
      }
      // Whatever remains must be entirely a zone, either "Z" or a six-character offset such as
      // "-03:00". A fraction that ends the text leaves nothing to check.
      if (end != std::string_view::npos && end < rest.size()) {
        const std::string_view zone = rest.substr(end);
        int zh = 0, zm = 0;
        const bool offset = zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                            digits(zone, 1, 2, zh) && zone[3] == ':' && digits(zone, 4, 2, zm) &&
                            zh < 24 && zm < 60;
        if (zone != "Z" && !offset) return std::nullopt;
      }
      return std::string(text);
    }
    return std::nullopt;
  }
  // Both separators must match, so "12-03/2026" is refused.
  if (text.size() == 10 && (text[2] == '-' || text[2] == '/') && text[5] == text[2] &&
      digits(text, 0, 2, day) && digits(text, 3, 2, month) && digits(text, 6, 4, year)) {
    if (!valid_day(year, month, day)) return std::nullopt;
    return format(year, month, day, 0, 0, 0);
  }
  return std::nullopt;
}

// Folds case and accent first, so each priority needs one comparison, then returns the canonical
// spelling. Input outside the four yields nothing.
std::optional<std::string> parse_priority(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "é" and "É" in UTF-8 read as "e".
    if (static_cast<unsigned char>(text[i]) == 0xC3 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0xA9 ||
         static_cast<unsigned char>(text[i + 1]) == 0x89)) {
      folded += 'e';
      // Skips the second byte of the two-byte letter; the loop's own increment skips the first.
      ++i;
      continue;
    }
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  folded = trimmed(folded);
  if (folded == "urgente") return "Urgente";
  if (folded == "alta") return "Alta";
  if (folded == "media") return "Média";
  if (folded == "baixa") return "Baixa";
  return std::nullopt;
}

void CardFieldReader::invalid(const std::string& field) {
  errors_.add(field, t_(card_texts::kInvalidField, {{"field", field}}));
}

// Unlike the other readers, null counts as absent here, so a title cannot be cleared that way. An
// overlong or empty title still leaves its value set beside the error.
FieldChange<std::string> CardFieldReader::title(bool required) {
  FieldChange<std::string> change;
  const auto it = body_.find("title");
  change.present = it != body_.end() && !it->is_null();
  if (!change.present) {
    if (required) errors_.add("title", t_(card_texts::kTitleRequired));
    return change;
  }
  if (!it->is_string()) {
    invalid("title");
    return change;
  }
  const std::string& raw = it->get_ref<const std::string&>();
  change.value = trimmed(raw);
  if (change.value->empty() && !raw.empty()) {
    errors_.add("title", t_(card_texts::kTitleBlank));
  } else if (change.value->empty() && required) {
    // An empty title that is not required passes without error as a present, empty value. The
    // limit below counts bytes after trimming, so accented letters use two.
    errors_.add("title", t_(card_texts::kTitleRequired));
  } else if (change.value->size() > 1000) {
    invalid("title");
  }
  return change;
}

FieldChange<std::string> CardFieldReader::date(const char* name) {
  FieldChange<std::string> change;
  const auto it = body_.find(name);
  if (it == body_.end()) return change;
  change.present = true;
  if (it->is_null()) return change;
  if (!it->is_string()) {
    errors_.add(name, t_(card_texts::kBadDate));
    return change;
  }
  const std::string text = trimmed(it->get_ref<const std::string&>());
  // The literal word "null" clears the field just as JSON null does.
  if (text.empty() || text == "null") return change;
  change.value = parse_card_date(text);
  if (!change.value) errors_.add(name, t_(card_texts::kBadDate));
  return change;
}

FieldChange<std::string> CardFieldReader::priority(const char* name) {
  FieldChange<std::string> change;
  const auto it = body_.find(name);
  if (it == body_.end()) return change;
  change.present = true;
  if (it->is_null()) return change;
  // A non-text value becomes "?", which matches no priority and so is reported as invalid below.
  const std::string text = it->is_string() ? trimmed(it->get_ref<const std::string&>()) : "?";
  if (text.empty() || text == "null") return change;
  change.value = parse_priority(text);
  if (!change.value) invalid(name);
  return change;
}

FieldChange<std::string> CardFieldReader::text(const char* name, std::size_t max_length) {
  FieldChange<std::string> change;
  const auto it = body_.find(name);
  if (it == body_.end()) return change;
  change.present = true;
  if (it->is_null()) return change;
  // The length is measured in bytes on the untrimmed text. Blanks are kept, and an empty string is
  // returned as a value rather than as a clear.
  if (!it->is_string() || it->get_ref<const std::string&>().size() > max_length) {
    invalid(name);
    return change;
  }
  change.value = it->get<std::string>();
  return change;
}

}  // namespace vorn::api
