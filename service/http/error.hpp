#pragma once
// Failure raised by handlers and turned into the service's error reply at the dispatch boundary.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vorn::http {

class HttpError : public std::runtime_error {
 public:
  HttpError(int status, std::string message, nlohmann::json extra = nlohmann::json::object())
      : std::runtime_error(message), status_(status), extra_(std::move(extra)) {}

  int status() const { return status_; }
  // Fields merged into the reply next to `message` (e.g. `errors`).
  const nlohmann::json& extra() const { return extra_; }
  // Headers of the reply (e.g. Retry-After).
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  HttpError& with_header(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
  }

  static HttpError bad_request(std::string message) { return {400, std::move(message)}; }
  static HttpError unauthorized(std::string message = "Não autenticado.") {
    return {401, std::move(message)};
  }
  static HttpError forbidden(std::string message = "Esta ação não é permitida.") {
    return {403, std::move(message)};
  }
  static HttpError not_found(std::string message = "Registro não encontrado.") {
    return {404, std::move(message)};
  }

 private:
  int status_;
  nlohmann::json extra_;
  std::vector<std::pair<std::string, std::string>> headers_;
};

// Field-level validation failures, answered with 422: `message`, `errors` (field → messages) and
// `error.fields` (entries of `field` and `error`) for forms that place messages by field.
class ValidationErrors {
 public:
  void add(const std::string& field, const std::string& message);
  bool empty() const { return errors_.empty(); }
  // Throws HttpError 422 when any error was added.
  void throw_if_any() const;

 private:
  nlohmann::json errors_ = nlohmann::json::object();
  std::string first_message_;
};

}  // namespace vorn::http
