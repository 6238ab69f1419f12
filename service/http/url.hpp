#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::http {

// Percent-decoding; `plus_as_space` for form and query values. Empty optional on a bad escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_as_space);
std::string percent_encode(std::string_view text);
// "a=1&b=2" into a map (last value wins); false on a bad escape.
bool parse_form(std::string_view text, std::map<std::string, std::string>& out);
// The same into name-value pairs in order, repeated names kept; false on a bad escape.
bool parse_form(std::string_view text, std::vector<std::pair<std::string, std::string>>& out);

}  // namespace vorn::http
