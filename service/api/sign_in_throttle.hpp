#pragma once
// Password checks of the sign-in requests go through here: refused with 429 and Retry-After
// while the account or the caller's address has used up its wrong passwords, counted after.
#include <string>

#include "api/context.hpp"
#include "api/reply_texts.hpp"
#include "http/request.hpp"

namespace vorn::api {

inline constexpr Phrase kTooManyAttempts{
    "Muitas tentativas de login. Tente novamente em {seconds} segundos.",
    "Too many sign-in attempts. Try again in {seconds} seconds."};

// Throws HttpError 429 when `account` (a normalised address, or any key naming what is signed
// into) or the request's client address must wait.
void refuse_if_throttled(ServiceContext& ctx, const std::string& account,
                         const http::Request& request, const Texts& t);
// Records the outcome of one password check.
void note_sign_in(ServiceContext& ctx, const std::string& account, const http::Request& request,
                  bool correct);

}  // namespace vorn::api
