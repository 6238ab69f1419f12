#pragma once
// What a link preview shows, read from a page's head: title, description, picture, site name
// and icon (Open Graph first, then the plain tags), with addresses made absolute.
#include <optional>
#include <string>

namespace vorn::api {

struct PageMeta {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> image;
  std::optional<std::string> site_name;
  std::optional<std::string> favicon;
};

PageMeta read_page_meta(const std::string& html, const std::string& page_url);

}  // namespace vorn::api
