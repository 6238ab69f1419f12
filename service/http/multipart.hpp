#pragma once
// multipart/form-data bodies (uploads): fields and files by part name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::http {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;  // present for file parts
  std::string content_type;
  std::string_view data;  // inside the parsed body
};

// The boundary parameter of a multipart/form-data Content-Type; empty when missing.
std::string multipart_boundary(std::string_view content_type);
// Parses a whole body; empty optional when it is not well-formed. The parts' data point into
// `body`.
std::optional<std::vector<FormPart>> parse_multipart(std::string_view body,
                                                     std::string_view boundary);

}  // namespace vorn::http
