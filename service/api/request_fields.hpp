#pragma once
// Reading request input the same way in every family: body fields, path ids and uuids.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::api {

// A string field of a JSON body; empty when absent or not a string.
std::string string_field(const nlohmann::json& body, const char* name);
// The text without leading and trailing blanks (spaces, tabs, line breaks).
std::string trimmed(std::string_view text);
// A positive decimal id of up to 18 digits; 0 for anything else.
std::int64_t parse_id(std::string_view text);
// An id given as a JSON number or a string of digits; 0 when absent or unusable (callers
// refuse ids <= 0).
std::int64_t id_field(const nlohmann::json& body, const char* name);
// An id that may be left out: nothing when absent, null, empty or the text "null"; else as
// id_field (0 when unusable).
std::optional<std::int64_t> nullable_id_field(const nlohmann::json& body, const char* name);
// A 0-based index given as a whole number or a text of digits; nothing when absent, negative or
// unusable.
std::optional<std::int64_t> index_field(const nlohmann::json& body, const char* name);
// A 0/1 flag given as a number, a boolean or a digit text; nothing when absent or unusable.
std::optional<bool> flag_field(const nlohmann::json& body, const char* name);
// "#" and 3, 6 or 8 hexadecimal digits.
bool is_hex_colour(std::string_view text);
// 8-4-4-4-12 hexadecimal digits.
bool is_uuid_text(std::string_view text);

}  // namespace vorn::api
