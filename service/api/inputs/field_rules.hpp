#pragma once
// What a custom field accepts: its type names (with the spellings older clients send) and the
// checks a value text passes before it is stored.
#include <optional>
#include <string>
#include <string_view>

namespace vorn::api {

// The field type a name means: trimmed, lower-cased, aliases read as their type ("website" and
// "site" as "link", "datetime" as "datetime-local", "relatition" as "relation"); empty for a
// name that is no field type.
std::string canonical_field_type(std::string_view name);

// Blank, "null" and "undefined" (any case) stand for a cleared value.
bool is_cleared_value(std::string_view text);

enum class ValueProblem { kNone, kNumber, kDate, kLink, kTooLong };

// Whether `text` (already trimmed, not cleared) is a value of a field of `type` (canonical).
// Dates are read in the forms clients write and older data holds: ISO 8601, "yyyy-MM-dd HH:mm:ss",
// "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm" and "dd/MM/yyyy", each a real calendar day.
ValueProblem check_field_value(std::string_view type, std::string_view text);

inline constexpr std::size_t kMaxValueLength = 5000;

// Where a custom field shows, kept as its `hide` flag (the card face) and `view_option` (lists and
// the detail): the native fields' "NONE", "CARD", "DETAIL" and "BOTH" written onto a field, so that
// reading the two back gives the same word; nothing for another word.
struct InputVisibility {
  bool hide;
  const char* view_option;
};
std::optional<InputVisibility> input_visibility_for(std::string_view option);

}  // namespace vorn::api
