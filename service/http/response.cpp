/*
 * Builds responses, looks up their headers, and turns collected validation errors into one
 * exception. Messages gathered through add are raised together by throw_if_any as a 422, whose
 * extra data Response::error can merge into the JSON body.
 */
#include "http/response.hpp"

#include <strings.h>

#include "http/error.hpp"

namespace vorn::http {

void Response::set_header(std::string name, std::string value) {
  for (auto& [n, v] : headers) {
    if (strcasecmp(n.c_str(), name.c_str()) == 0) {
      // Only the value changes; the name keeps the spelling it was first stored with.
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

// The view points into headers and lasts only until they change. An absent header and an empty
// value look the same.
std::string_view Response::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
  }
  return {};
}

Response Response::json(int status, const nlohmann::json& body) {
  Response r;
  r.status = status;
  // The replace handler swaps invalid UTF-8 for U+FFFD, where the default one would throw.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.headers.emplace_back("Content-Type", "application/json");
  return r;
}

Response Response::error(int status, std::string_view message, const nlohmann::json& extra) {
  nlohmann::json body = extra.is_object() ? extra : nlohmann::json::object();
  // Set after the copy, so it overrides a "message" key in extra.
  body["message"] = message;
  return json(status, body);
}

Response Response::empty(int status) {
  Response r;
  r.status = status;
  return r;
}

void ValidationErrors::add(const std::string& field, const std::string& message) {
  if (first_message_.empty()) first_message_ = message;
  errors_[field].push_back(message);
}

void ValidationErrors::throw_if_any() const {
  if (errors_.empty()) return;
  nlohmann::json fields = nlohmann::json::array();
  for (const auto& [field, messages] : errors_.items()) {
    for (const auto& m : messages) fields.push_back({{"field", field}, {"error", m}});
  }
  nlohmann::json extra = {{"errors", errors_}, {"error", {{"fields", fields}}}};
  throw HttpError(422, first_message_, std::move(extra));
}

}  // namespace vorn::http
