/*
 * Picks a MIME type from the text after the last dot of the last path segment, lower-cased and
 * looked up in a fixed table. The returned views point at string literals, so callers may keep
 * them.
 */
#include "core/mime_types.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace vorn {

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kTypes{{
      {"html", "text/html"},       {"htm", "text/html"},
      {"js", "text/javascript"},   {"mjs", "text/javascript"},
      {"css", "text/css"},         {"json", "application/json"},
      {"map", "application/json"}, {"webmanifest", "application/manifest+json"},
      {"svg", "image/svg+xml"},    {"png", "image/png"},
      {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},
      {"avif", "image/avif"},      {"ico", "image/x-icon"},
      {"woff", "font/woff"},       {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},         {"otf", "font/otf"},
      {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},        {"txt", "text/plain"},
      {"xml", "application/xml"},  {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},  {"m4a", "audio/mp4"},
  }};
  // Cutting to the last segment first keeps a dot in a directory name from counting: `v1.2/readme`
  // has no extension, while `img/Logo.PNG` yields `png`.
  const auto slash = path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // A name ending in a dot gives an empty extension, which matches no row and falls through to the
  // byte type.
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kTypes) {
    if (known == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace vorn
