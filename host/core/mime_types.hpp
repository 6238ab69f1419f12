#pragma once

#include <string_view>

namespace vorn {

// MIME type by file extension (case-insensitive); unknown types are served as bytes.
std::string_view mime_type_for(std::string_view path);

}  // namespace vorn
