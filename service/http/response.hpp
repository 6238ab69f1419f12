#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::http {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Instead of `body`: a body kept for other requests too (board replies), sent without a copy.
  std::shared_ptr<const std::string> shared_body;

  void set_header(std::string name, std::string value);
  std::string_view header(std::string_view name) const;  // case-insensitive

  static Response json(int status, const nlohmann::json& body);
  static Response json(const nlohmann::json& body) { return json(200, body); }
  static Response error(int status, std::string_view message,
                        const nlohmann::json& extra = nlohmann::json::object());
  static Response empty(int status);
};

}  // namespace vorn::http
