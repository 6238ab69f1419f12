/*
 * Turns loosely typed request input into plain values and reports unusable input through the
 * return value instead of throwing. The field readers look a name up in the JSON body and then
 * check its type, and the numeric ones hand text to parse_id. That function uses 0 for failure, so
 * callers that accept 0 as a value must tell the two apart themselves.
 */
#include "api/request_fields.hpp"

#include <cctype>

namespace vorn::api {

std::string string_field(const nlohmann::json& body, const char* name) {
  // find gives end() for a body that is not an object, so an array or null reads like an absent
  // field.
  const auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::int64_t parse_id(std::string_view text) {
  // Eighteen digits reach at most 999999999999999999, which fits in 64 signed bits, so the loop
  // below cannot overflow. Leading zeros are accepted: "007" gives 7.
  if (text.empty() || text.size() > 18) return 0;
  std::int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

std::int64_t id_field(const nlohmann::json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return 0;
  // Numbers pass through unchecked, negative ones included. A fraction such as 1.5 matches neither
  // branch and gives 0.
  if (it->is_number_unsigned() || it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return parse_id(it->get_ref<const std::string&>());
  return 0;
}

std::optional<std::int64_t> nullable_id_field(const nlohmann::json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (it->is_string() &&
      (it->get_ref<const std::string&>().empty() || it->get_ref<const std::string&>() == "null"))
    return std::nullopt;
  return id_field(body, name);
}

std::optional<bool> flag_field(const nlohmann::json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number_integer() || it->is_number_unsigned()) {
    const auto value = it->get<std::int64_t>();
    // Another number, such as 2, falls through to the empty result and is not read as true.
    if (value == 0 || value == 1) return value == 1;
  }
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text == "0" || text == "false") return false;
    if (text == "1" || text == "true") return true;
  }
  return std::nullopt;
}

bool is_hex_colour(std::string_view text) {
  // The sizes include the "#": 4, 7 and 9 characters for 3, 6 and 8 digits.
  if (text.size() != 4 && text.size() != 7 && text.size() != 9) return false;
  if (text.front() != '#') return false;
  for (char c : text.substr(1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The hyphens follow groups of 8, 4, 4 and 4 digits, which puts them at 8, 13, 18 and 23.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> index_field(const nlohmann::json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  if (it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    return value >= 0 ? std::optional(value) : std::nullopt;
  }
  if (it->is_string()) {
    const std::string text = trimmed(it->get<std::string>());
    // parse_id gives 0 both for "0" and for bad text, so index 0 is recognised here first. After
    // that only positive results count: " 3 " gives 3, "00" gives nothing.
    if (text == "0") return 0;
    const std::int64_t value = parse_id(text);
    if (value > 0) return value;
  }
  return std::nullopt;
}

}  // namespace vorn::api
