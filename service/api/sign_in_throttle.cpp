/*
 * Brackets a password check: refuse_if_throttled runs before it and note_sign_in after it, with
 * the same account key, since both work on the counters in ctx.logins.
 */
#include "api/sign_in_throttle.hpp"

#include "core/log.hpp"
#include "core/time.hpp"
#include "http/error.hpp"

namespace vorn::api {

void refuse_if_throttled(ServiceContext& ctx, const std::string& account,
                         const http::Request& request, const Texts& t) {
  const std::int64_t wait = ctx.logins.wait(account, request.remote, clock::now_seconds());
  if (wait <= 0) return;
  // The message and the Retry-After header carry the same number of seconds.
  const std::string seconds = std::to_string(wait);
  throw http::HttpError(429, t(kTooManyAttempts, {{"seconds", seconds}}))
      .with_header("Retry-After", seconds);
}

void note_sign_in(ServiceContext& ctx, const std::string& account, const http::Request& request,
                  bool correct) {
  if (correct) {
    // Success is reported for the account alone, without the client address.
    ctx.logins.succeeded(account);
  } else {
    ctx.logins.failed(account, request.remote, clock::now_seconds());
  }
}

}  // namespace vorn::api
