/*
 * Resolves a bearer token to its user in two steps, token to user id and id to user record, and
 * answers 401 if either fails. The upload gate does the first step only, so a handler behind it
 * still calls require_user.
 */
#include "api/session.hpp"

#include "http/error.hpp"
#include "store/credentials.hpp"

namespace vorn::api {

store::User require_user(store::Connection& db, const http::Request& request) {
  const std::string_view token = request.bearer_token();
  if (token.empty()) throw http::HttpError::unauthorized();
  const auto user_id = store::CredentialRepository(db).user_of_token(token);
  if (!user_id) throw http::HttpError::unauthorized("Sessão inválida ou expirada.");
  auto user = store::UserRepository(db).by_id(*user_id);
  if (!user) throw http::HttpError::unauthorized("Sessão inválida ou expirada.");
  return std::move(*user);
}

http::UploadGate signed_in_uploads(store::Database& database) {
  // The database is captured by reference and must outlive the gate.
  return [&database](const http::Request& head) {
    if (head.bearer_token().empty()) return false;
    auto db = database.acquire();
    return store::CredentialRepository(*db).user_of_token(head.bearer_token()).has_value();
  };
}

}  // namespace vorn::api
