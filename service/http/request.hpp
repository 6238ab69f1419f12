#pragma once
// A parsed HTTP request as route handlers see it: no sockets, no Beast types.
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::http {

struct FormPart;
class SpooledBody;

struct Request {
  std::string method;  // upper case, e.g. "GET"
  std::string target;  // as received, path and query
  std::string path;    // percent-decoded path without the query
  std::map<std::string, std::string> query;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  // An upload's body, written to disk as it arrived (then `body` is empty).
  std::shared_ptr<const SpooledBody> spooled;
  std::string remote;                         // peer address, for logs
  std::map<std::string, std::string> params;  // filled by the router from {name} segments

  // Header value by lower-case name; empty when absent.
  std::string_view header(std::string_view lower_name) const;
  std::string_view param(const std::string& name) const;
  std::optional<std::string> query_value(const std::string& name) const;
  // Every value of a query name that may repeat ("tags[]=1&tags[]=2"), in order.
  std::vector<std::string> query_values(std::string_view name) const;
  // The body as a JSON object: JSON or form-encoded; an empty body is an empty object.
  // Throws HttpError 400 for anything else.
  nlohmann::json json_body() const;
  // The parts of a multipart/form-data body; throws HttpError 400 when it is not one. The
  // parts' data point into the body, so they live no longer than the request.
  std::vector<FormPart> form_parts() const;
  // The body, wherever it was kept.
  std::string_view body_text() const;
  // Value of "Bearer <token>" in Authorization, empty when absent.
  std::string_view bearer_token() const;
};

// Builds a Request's path and query from a raw target; false when the target is not usable.
bool split_target(std::string_view target, std::string& path,
                  std::map<std::string, std::string>& query);

}  // namespace vorn::http
