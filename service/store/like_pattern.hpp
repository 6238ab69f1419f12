#pragma once
// Text search in SQL: a LIKE pattern that matches the given text literally, anywhere.
#include <string>

namespace vorn::store {

// For `column LIKE ? ESCAPE '\'`.
inline std::string contains_pattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  return pattern + "%";
}

}  // namespace vorn::store
