/*
 * Decides which browser origins may read replies and writes the matching CORS headers. The
 * preflight answer and the decoration of actual replies both ask allows(), so they cannot disagree
 * about an origin. That check tries the configured list first, then the loopback pattern if
 * development origins are enabled.
 */
#include "http/cors.hpp"

#include <algorithm>
#include <cctype>

namespace vorn::http {
namespace {
constexpr std::string_view kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr std::string_view kAllowedHeaders =
    "Authorization, Content-Type, Accept, Accept-Language, X-Requested-With, X-Enterprise-Id, "
    "X-Environment-Id, X-Vorn-Install-Id, X-Socket-Id";
}  // namespace

bool is_loopback_dev_origin(std::string_view origin) {
  for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:"}) {
    if (!origin.starts_with(prefix)) continue;
    const std::string_view port = origin.substr(prefix.size());
    // The rest after the prefix must be one to five digits: "5173" passes, while "80evil" and
    // "5173.evil.com" do not.
    if (port.empty() || port.size() > 5) return false;
    return std::all_of(port.begin(), port.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  }
  return false;
}

CorsPolicy::CorsPolicy(std::vector<std::string> origins, bool allow_loopback_dev)
    : origins_(std::move(origins)), allow_loopback_dev_(allow_loopback_dev) {}

bool CorsPolicy::allows(std::string_view origin) const {
  // A request without an Origin header arrives here as an empty view and gets no allow headers.
  if (origin.empty()) return false;
  if (std::find(origins_.begin(), origins_.end(), origin) != origins_.end()) return true;
  return allow_loopback_dev_ && is_loopback_dev_origin(origin);
}

void CorsPolicy::decorate(const Request& request, Response& response) const {
  const std::string_view origin = request.header("origin");
  // Set before the origin check, so that caches also keep a refused reply apart from one made for
  // another origin.
  response.set_header("Vary", "Origin");
  if (!allows(origin)) return;
  response.set_header("Access-Control-Allow-Origin", std::string(origin));
  response.set_header("Access-Control-Allow-Credentials", "true");
}

Response CorsPolicy::preflight(const Request& request) const {
  const std::string_view origin = request.header("origin");
  if (!allows(origin)) {
    Response r = Response::error(403, "Origin not allowed.");
    r.set_header("Vary", "Origin");
    return r;
  }
  Response r = Response::empty(204);
  r.set_header("Vary", "Origin");
  r.set_header("Access-Control-Allow-Origin", std::string(origin));
  r.set_header("Access-Control-Allow-Credentials", "true");
  r.set_header("Access-Control-Allow-Methods", std::string(kAllowedMethods));
  r.set_header("Access-Control-Allow-Headers", std::string(kAllowedHeaders));
  r.set_header("Access-Control-Max-Age", "600");
  return r;
}

}  // namespace vorn::http
