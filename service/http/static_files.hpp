#pragma once
// Serves the built interface: files under one root with their MIME types, and index.html for any
// other path so that client routes survive a reload. Paths never leave the root.
#include <filesystem>
#include <optional>
#include <string_view>

#include "http/request.hpp"
#include "http/response.hpp"

namespace vorn::http {

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root);
  Response serve(const Request& request) const;
  // The file a request path maps to, when it is a regular file inside the root.
  std::optional<std::filesystem::path> resolve(std::string_view path) const;

 private:
  std::filesystem::path root_;
};

std::string_view mime_type(const std::filesystem::path& file);

}  // namespace vorn::http
