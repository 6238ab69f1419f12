#pragma once
// Cross-origin policy: the desktop page's own origin plus, when enabled, loopback development
// origins on any port. Credentialed, so the allowed origin is echoed, never "*".
#include <string>
#include <string_view>
#include <vector>

#include "http/request.hpp"
#include "http/response.hpp"

namespace vorn::http {

class CorsPolicy {
 public:
  CorsPolicy(std::vector<std::string> origins, bool allow_loopback_dev);

  bool allows(std::string_view origin) const;
  // Adds the headers of an actual (non-preflight) reply when the origin is allowed.
  void decorate(const Request& request, Response& response) const;
  // Answer to an OPTIONS preflight: 204 with the allowed methods and headers, or 403.
  Response preflight(const Request& request) const;

 private:
  std::vector<std::string> origins_;
  bool allow_loopback_dev_;
};

bool is_loopback_dev_origin(std::string_view origin);

}  // namespace vorn::http
