#include "api/accounts/accounts.hpp"

#include <sodium.h>

#include <array>

#include "api/accounts/account_texts.hpp"
#include "api/accounts/user_json.hpp"
#include "api/broadcasting/channel_access.hpp"
#include "api/session.hpp"
#include "core/log.hpp"
#include "http/error.hpp"
#include "http/url.hpp"
#include "store/credentials.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Longest password accepted; argon2 takes any length, this only bounds the work per request.
constexpr std::size_t kMaxPassword = 1024;
constexpr std::size_t kMaxName = 255;

std::string string_field(const json& body, const char* name) {
  const auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Language of reply texts: the body's `lang`, else the user's, else Portuguese.
std::string reply_lang(const json& body, const store::User* user = nullptr) {
  std::string lang = supported_language(string_field(body, "lang"));
  if (lang.empty() && user && user->language) lang = *user->language;
  return lang.empty() ? "pt-BR" : lang;
}

std::string substitute(std::string text, std::string_view name, std::string_view link) {
  for (auto [key, value] : {std::pair{std::string_view("{name}"), name}, {"{link}", link}}) {
    if (const auto at = text.find(key); at != std::string::npos)
      text.replace(at, key.size(), value);
  }
  return text;
}

std::string avatar_color() {
  static constexpr std::array<const char*, 8> kColors = {
      "#EF4444", "#F97316", "#EAB308", "#22C55E", "#14B8A6", "#3B82F6", "#8B5CF6", "#EC4899"};
  return kColors[randombytes_uniform(kColors.size())];
}

struct Mailer {
  ServiceContext& ctx;

  void verification(const store::User& user, const std::string& code, const std::string& lang) {
    const std::string link =
        ctx.settings.public_url + "/email-verified?token=" + http::percent_encode(code);
    ctx.outbox.send({user.email, text(Text::kVerifySubject, lang),
                     substitute(text(Text::kVerifyBody, lang), user.name, link)});
  }
  void reset(const store::User& user, const std::string& code, const std::string& lang) {
    const std::string link =
        ctx.settings.public_url + "/reset-password?token=" + http::percent_encode(code);
    ctx.outbox.send({user.email, text(Text::kResetSubject, lang),
                     substitute(text(Text::kResetBody, lang), user.name, link)});
  }
};

json sign_in_reply(const store::User& user, const std::string& token) {
  return {{"user", user_json(user)},  {"token", token},
          {"role", nullptr},          {"permissions", json::array()},
          {"invite_accepted", false}, {"invited_enterprise", nullptr}};
}

std::int64_t parse_id(std::string_view text) {
  if (text.empty() || text.size() > 18) return 0;
  std::int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

}  // namespace

void register_accounts(http::Router& router, ServiceContext& ctx) {
  ctx.channels.add([](store::Connection&, const store::User& user,
                      std::string_view channel) -> std::optional<bool> {
    if (!channel.starts_with("private-user.")) return std::nullopt;
    return channel_id(channel, "private-user.") == user.id;
  });

  router.post(
      "/api/auth",
      [&ctx](http::Request& request) {
        const json body = request.json_body();
        const std::string lang = reply_lang(body);
        const std::string email = auth::normalise_email(string_field(body, "email"));
        const std::string password = string_field(body, "password");
        http::ValidationErrors errors;
        if (!auth::is_well_formed_email(email))
          errors.add("email", text(Text::kEmailInvalid, lang));
        if (password.empty()) errors.add("password", text(Text::kPasswordRequired, lang));
        errors.throw_if_any();
        std::optional<store::User> user;
        {
          auto db = ctx.database.acquire();
          user = store::UserRepository(*db).by_email(email);
        }
        // Hash work happens without holding a connection; unknown addresses cost the same time.
        if (!user || password.size() > kMaxPassword) {
          ctx.passwords.verify_dummy(password.substr(0, kMaxPassword));
          throw http::HttpError(401, text(Text::kWrongCredentials, lang));
        }
        if (!ctx.passwords.verify(user->password_hash, password)) {
          throw http::HttpError(401, text(Text::kWrongCredentials, lang));
        }
        auto db = ctx.database.acquire();
        store::Transaction tx(*db);
        const std::string requested = supported_language(string_field(body, "lang"));
        if (!user->language && !requested.empty()) {
          store::UserRepository(*db).set_language(user->id, requested);
          user->language = requested;
        }
        const std::string token =
            store::CredentialRepository(*db).issue_token(user->id, ctx.settings.token_lifetime);
        tx.commit();
        return http::Response::json(sign_in_reply(*user, token));
      },
      http::Work::kBlocking);

  router.post("/api/auth/exchange-code", [&ctx](http::Request& request) {
    const json body = request.json_body();
    const std::string lang = reply_lang(body);
    const std::string code = trimmed(string_field(body, "code"));
    if (code.empty()) {
      throw http::HttpError(422, text(Text::kCodeRequired, lang),
                            {{"error", text(Text::kCodeRequired, lang)},
                             {"errors", {{"code", {text(Text::kCodeRequired, lang)}}}}});
    }
    auto db = ctx.database.acquire();
    store::Transaction tx(*db);
    store::CredentialRepository credentials(*db);
    store::UserRepository users(*db);
    const auto redeemed = credentials.redeem_code(code, store::CodePurpose::kEmailVerification);
    std::optional<store::User> user;
    if (redeemed) user = users.by_id(redeemed->user_id);
    // A code sent to an address the account no longer has proves nothing about the account.
    if (!user || user->email != redeemed->email) {
      throw http::HttpError(422, text(Text::kCodeInvalid, lang),
                            {{"error", text(Text::kCodeInvalid, lang)}});
    }
    users.mark_verified(user->id);
    const std::string token = credentials.issue_token(user->id, ctx.settings.token_lifetime);
    tx.commit();
    user = users.by_id(user->id);
    return http::Response::json(sign_in_reply(*user, token));
  });

  router.post("/api/auth/logout", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    store::CredentialRepository(*db).revoke_token(request.bearer_token());
    return http::Response::json(
        {{"success", true}, {"message", text(Text::kSignedOut, user.language.value_or(""))}});
  });

  router.post(
      "/api/user",
      [&ctx](http::Request& request) {
        const json body = request.json_body();
        const std::string lang = reply_lang(body);
        const std::string name = trimmed(string_field(body, "name"));
        const std::string email = auth::normalise_email(string_field(body, "email"));
        const std::string password = string_field(body, "password");
        http::ValidationErrors errors;
        if (name.empty() || name.size() > kMaxName)
          errors.add("name", text(Text::kNameRequired, lang));
        if (!auth::is_well_formed_email(email)) {
          errors.add("email", text(Text::kEmailInvalid, lang));
        } else {
          auto db = ctx.database.acquire();
          if (store::UserRepository(*db).email_taken(email)) {
            errors.add("email", text(Text::kEmailTaken, lang));
          }
        }
        if (!auth::meets_password_rule(password) || password.size() > kMaxPassword) {
          errors.add("password", text(Text::kPasswordRule, lang));
        }
        errors.throw_if_any();
        // The invitation `token` is accepted but has no effect until invitations exist.
        store::NewUser fresh{name,
                             email,
                             ctx.passwords.hash(password),
                             supported_language(string_field(body, "lang")),
                             avatar_color(),
                             std::nullopt};
        if (fresh.language && fresh.language->empty()) fresh.language.reset();
        auto db = ctx.database.acquire();
        std::optional<store::User> user;
        std::string code;
        try {
          store::Transaction tx(*db);
          user = store::UserRepository(*db).create(fresh);
          code = store::CredentialRepository(*db).issue_code(
              user->id, store::CodePurpose::kEmailVerification, user->email,
              ctx.settings.verification_lifetime);
          tx.commit();
        } catch (const store::DatabaseError& e) {
          if (!e.is_constraint()) throw;
          // Another sign-up with the same address won the race.
          http::ValidationErrors taken;
          taken.add("email", text(Text::kEmailTaken, lang));
          taken.throw_if_any();
        }
        log::info("accounts: signed up user " + std::to_string(user->id));
        Mailer{ctx}.verification(*user, code, lang);
        return http::Response::json(201, {{"success", true},
                                          {"message", text(Text::kSignedUp, lang)},
                                          {"user", user_json(*user)}});
      },
      http::Work::kBlocking);

  router.post("/api/auth/reset-password", [&ctx](http::Request& request) {
    const json body = request.json_body();
    const std::string lang = reply_lang(body);
    const std::string email = auth::normalise_email(string_field(body, "email"));
    if (!auth::is_well_formed_email(email)) {
      http::ValidationErrors errors;
      errors.add("email", text(Text::kEmailInvalid, lang));
      errors.throw_if_any();
    }
    auto db = ctx.database.acquire();
    if (auto user = store::UserRepository(*db).by_email(email)) {
      const std::string code = store::CredentialRepository(*db).issue_code(
          user->id, store::CodePurpose::kPasswordReset, user->email, ctx.settings.reset_lifetime);
      Mailer{ctx}.reset(*user, code, lang);
    }
    // The same answer for every address, so the request does not reveal who has an account.
    return http::Response::json({{"success", true}, {"message", text(Text::kResetSent, lang)}});
  });

  router.post(
      "/api/auth/change-password",
      [&ctx](http::Request& request) {
        const json body = request.json_body();
        const std::string lang = reply_lang(body);
        const std::string code = trimmed(string_field(body, "token_reset_password"));
        const std::string password = string_field(body, "password");
        http::ValidationErrors errors;
        if (code.empty()) errors.add("token_reset_password", text(Text::kResetInvalid, lang));
        if (password.size() < 6 || password.size() > kMaxPassword) {
          errors.add("password", text(Text::kPasswordTooShort, lang));
        }
        errors.throw_if_any();
        const std::string hash = ctx.passwords.hash(password);
        auto db = ctx.database.acquire();
        store::Transaction tx(*db);
        store::CredentialRepository credentials(*db);
        const auto redeemed = credentials.redeem_code(code, store::CodePurpose::kPasswordReset);
        if (!redeemed) throw http::HttpError(422, text(Text::kResetInvalid, lang));
        store::UserRepository(*db).set_password(redeemed->user_id, hash);
        // A new password ends every session that the old one opened.
        credentials.revoke_all_tokens(redeemed->user_id);
        tx.commit();
        return http::Response::json(
            {{"success", true}, {"message", text(Text::kPasswordChanged, lang)}});
      },
      http::Work::kBlocking);

  router.post("/api/email/verification-notification", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const std::string lang = user.language.value_or("");
    if (user.email_verified_at) {
      return http::Response::json(
          {{"success", true}, {"message", text(Text::kAlreadyVerified, lang)}});
    }
    const std::string code =
        store::CredentialRepository(*db).issue_code(user.id, store::CodePurpose::kEmailVerification,
                                                    user.email, ctx.settings.verification_lifetime);
    Mailer{ctx}.verification(user, code, lang);
    return http::Response::json(
        {{"success", true}, {"message", text(Text::kVerificationSent, lang)}});
  });

  router.put("/api/user/email", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    store::User user = require_user(*db, request);
    const json body = request.json_body();
    const std::string lang = reply_lang(body, &user);
    if (user.email_verified_at) throw http::HttpError::forbidden(text(Text::kEmailLocked, lang));
    const std::string email = auth::normalise_email(string_field(body, "email"));
    store::UserRepository users(*db);
    http::ValidationErrors errors;
    if (!auth::is_well_formed_email(email)) {
      errors.add("email", text(Text::kEmailInvalid, lang));
    } else if (users.email_taken(email, user.id)) {
      errors.add("email", text(Text::kEmailTaken, lang));
    }
    errors.throw_if_any();
    std::string code;
    try {
      store::Transaction tx(*db);
      users.set_email(user.id, email);
      // Links sent to the old address stop working with the address change.
      code = store::CredentialRepository(*db).issue_code(user.id,
                                                         store::CodePurpose::kEmailVerification,
                                                         email, ctx.settings.verification_lifetime);
      tx.commit();
    } catch (const store::DatabaseError& e) {
      if (!e.is_constraint()) throw;
      http::ValidationErrors taken;
      taken.add("email", text(Text::kEmailTaken, lang));
      taken.throw_if_any();
    }
    user = *users.by_id(user.id);
    Mailer{ctx}.verification(user, code, lang);
    return http::Response::json({{"success", true},
                                 {"message", text(Text::kEmailChanged, lang)},
                                 {"user", user_json(user)}});
  });

  router.get("/api/user/{id}", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const std::string lang = user.language.value_or("");
    const std::int64_t id = parse_id(request.param("id"));
    if (id != user.id) {
      // Other users become visible through shared organisations, which do not exist yet.
      if (id <= 0 || !store::UserRepository(*db).by_id(id)) {
        throw http::HttpError::not_found(text(Text::kUserNotFound, lang));
      }
      throw http::HttpError::forbidden(text(Text::kOtherUser, lang));
    }
    return http::Response::json({{"user", user_json(user)}});
  });

  router.get("/api/user-language", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const std::string language = user.language.value_or("");
    return http::Response::json({{"message", language}, {"language", language}});
  });

  router.post("/api/user-language", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const json body = request.json_body();
    const std::string language = supported_language(string_field(body, "language"));
    if (language.empty()) {
      http::ValidationErrors errors;
      errors.add("language", text(Text::kLanguageInvalid, reply_lang(body, &user)));
      errors.throw_if_any();
    }
    store::UserRepository(*db).set_language(user.id, language);
    return http::Response::json({{"success", true}, {"message", language}, {"language", language}});
  });
}

}  // namespace vorn::api
