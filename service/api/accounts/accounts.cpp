/*
 * Serves the account requests: signing in and out, signing up, verifying or changing the e-mail
 * address, resetting the password, and reading the user and their language. Sign-up without an
 * invitation, a change of address and a resend issue a code that exchange_code redeems for a
 * verified address and a session token; request_password_reset issues the one that change_password
 * redeems. Password hashing happens while the handler holds no database connection, and where a
 * handler has both a transaction and a mail, the commit comes first. register_accounts binds the
 * handlers to their routes.
 */
#include "api/accounts/accounts.hpp"

#include "api/accounts/account_texts.hpp"
#include "api/accounts/user_json.hpp"
#include "api/avatar_color.hpp"
#include "api/broadcasting/channel_access.hpp"
#include "api/members/invitation_texts.hpp"
#include "api/members/invitations.hpp"
#include "api/organisations/enterprise_json.hpp"
#include "api/reply_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/sign_in_throttle.hpp"
#include "core/log.hpp"
#include "http/error.hpp"
#include "http/url.hpp"
#include "store/credentials.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = account_texts;

// Longest password accepted; argon2 takes any length, this only bounds the work per request.
constexpr std::size_t kMaxPassword = 1024;
// Counted in bytes of the trimmed name, so accented letters in UTF-8 use up more than one each.
constexpr std::size_t kMaxName = 255;

// Builds the two mails that carry a code and hands them to the mail service along with the
// caller's connection. It holds references only, so it is made as a temporary for one mail and
// must not outlive the context or the connection.
struct Mailer {
  ServiceContext& ctx;
  store::Connection& db;

  // The recipient is user.email as it stands in the object passed in, so after a change of address
  // the caller has to pass a freshly read user.
  void verification(const store::User& user, const std::string& code, const Texts& t) {
    // The code is percent-encoded so that characters with a meaning in URLs cannot cut the query
    // value short.
    const std::string link =
        ctx.settings.public_url + "/email-verified?token=" + http::percent_encode(code);
    ctx.mail.send(db, {user.email, t(texts::kVerifySubject),
                       t(texts::kVerifyBody, {{"name", user.name}, {"link", link}})});
  }
  void reset(const store::User& user, const std::string& code, const Texts& t) {
    const std::string link =
        ctx.settings.public_url + "/reset-password?token=" + http::percent_encode(code);
    ctx.mail.send(db, {user.email, t(texts::kResetSubject),
                       t(texts::kResetBody, {{"name", user.name}, {"link", link}})});
  }
};

// Shared by sign_in and exchange_code, which therefore answer with the same fields. exchange_code
// leaves out the last argument, which gives invite_accepted false and invited_enterprise null.
json sign_in_reply(const store::User& user, const std::string& token,
                   const std::optional<store::Enterprise>& invited = std::nullopt) {
  return {{"user", user_json(user)},
          {"token", token},
          {"role", nullptr},
          {"permissions", json::array()},
          {"invite_accepted", invited.has_value()},
          {"invited_enterprise", invited ? enterprise_json(*invited) : json(nullptr)}};
}

// The invitation a sign-in or sign-up names by its uuid (`invite`, `token`); none for an empty
// or unknown one.
std::optional<store::Invitation> named_invitation(store::Connection& db, const json& body,
                                                  const char* field) {
  const std::string uuid = trimmed(string_field(body, field));
  if (uuid.empty()) return std::nullopt;
  return store::InvitationRepository(db).by_uuid(uuid);
}

// Reports a lost race for an address in the same form as the ordinary field check. throw_if_any
// throws because an error was just added; the throw after it keeps the noreturn promise, since the
// compiler cannot see that.
[[noreturn]] void email_taken(const Texts& t) {
  http::ValidationErrors taken;
  taken.add("email", t(texts::kEmailTaken));
  taken.throw_if_any();
  throw std::logic_error("unreachable");
}

// Runs from cheap to costly: field checks, throttle, user lookup, password hash, and a transaction
// only after the password proved correct.
http::Response sign_in(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const Texts t = Texts::for_request(body);
  const std::string email = auth::normalise_email(string_field(body, "email"));
  const std::string password = string_field(body, "password");
  http::ValidationErrors errors;
  if (!auth::is_well_formed_email(email)) errors.add("email", t(texts::kEmailInvalid));
  if (password.empty()) errors.add("password", t(texts::kPasswordRequired));
  errors.throw_if_any();
  // Before any hashing: a guessing burst gets cheap refusals.
  refuse_if_throttled(ctx, email, request, t);
  std::optional<store::User> user;
  {
    // The inner block gives the connection back before the password is verified; keeping it would
    // tie up a connection for the whole hash.
    auto db = ctx.database.acquire();
    user = store::UserRepository(*db).by_email(email);
  }
  // Hash work happens without holding a connection; unknown addresses cost the same time and
  // count against the throttle the same way.
  if (!user || password.size() > kMaxPassword) {
    // An over-long password is refused even for a known user, and cutting it to 1024 bytes bounds
    // the work of the dummy check too.
    ctx.passwords.verify_dummy(password.substr(0, kMaxPassword));
    note_sign_in(ctx, email, request, false);
    throw http::HttpError(401, t(texts::kWrongCredentials));
  }
  const bool correct = ctx.passwords.verify(user->password_hash, password);
  // Both outcomes are recorded, and before the refusal is thrown, so a wrong password is not
  // missed by the throttle.
  note_sign_in(ctx, email, request, correct);
  if (!correct) throw http::HttpError(401, t(texts::kWrongCredentials));
  // The language, the token and the accepted invitation share one transaction, so the reply cannot
  // name a token that was not committed.
  auto db = ctx.database.acquire();
  store::Transaction tx(*db);
  const std::string requested = supported_language(string_field(body, "lang"));
  // Fills in a language only for an account that has none; a stored choice is never overwritten by
  // signing in. The copy in user is updated as well, because the reply is built from it.
  if (!user->language && !requested.empty()) {
    store::UserRepository(*db).set_language(user->id, requested);
    user->language = requested;
  }
  const std::string token =
      store::CredentialRepository(*db).issue_token(user->id, ctx.settings.token_lifetime);
  // A sign-in from an invitation's page accepts it when it can be; the sign-in stands either way.
  std::optional<store::Enterprise> invited;
  // An unknown or refused invitation leaves invited empty and raises no error, so the reply then
  // says invite_accepted false.
  if (const auto invitation = named_invitation(*db, body, "invite");
      invitation && !invitation_refusal(*db, *invitation, user->email, t)) {
    invited = accept_invitation(*db, *invitation, *user);
  }
  tx.commit();
  return http::Response::json(sign_in_reply(*user, token, invited));
}

// Turns a code from a verification mail into a verified address and a session, without asking for
// the password.
http::Response exchange_code(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const Texts t = Texts::for_request(body);
  const std::string code = trimmed(string_field(body, "code"));
  if (code.empty()) {
    // The same text goes out as the message, under `error` and under the `code` field, so clients
    // can read it from any of the three.
    throw http::HttpError(
        422, t(texts::kCodeRequired),
        {{"error", t(texts::kCodeRequired)}, {"errors", {{"code", {t(texts::kCodeRequired)}}}}});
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
    throw http::HttpError(422, t(texts::kCodeInvalid), {{"error", t(texts::kCodeInvalid)}});
  }
  users.mark_verified(user->id);
  const std::string token = credentials.issue_token(user->id, ctx.settings.token_lifetime);
  tx.commit();
  // The user is read again because the copy loaded above predates mark_verified and would show the
  // address as unverified.
  return http::Response::json(
      sign_in_reply(store::required(users.by_id(user->id), "the signed-in user"), token));
}

// Revokes just the token this request came with, so sessions opened with other tokens go on. The
// reply language comes from the account, as the body is not read.
http::Response sign_out(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  store::CredentialRepository(*db).revoke_token(request.bearer_token());
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kSignedOut)}});
}

// Gathers the errors of name, address, password and invitation before refusing, so a form can show
// them together. The account is then created in one transaction with either an accepted invitation
// or a verification code.
http::Response sign_up(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const Texts t = Texts::for_request(body);
  const std::string name = trimmed(string_field(body, "name"));
  const std::string email = auth::normalise_email(string_field(body, "email"));
  const std::string password = string_field(body, "password");
  http::ValidationErrors errors;
  if (name.empty() || name.size() > kMaxName) errors.add("name", t(texts::kNameRequired));
  if (!auth::is_well_formed_email(email)) {
    errors.add("email", t(texts::kEmailInvalid));
  } else {
    // This early check gives a field error in the usual case; the database constraint handled
    // further down settles two sign-ups that pass it at the same moment.
    auto db = ctx.database.acquire();
    if (store::UserRepository(*db).email_taken(email)) errors.add("email", t(texts::kEmailTaken));
  }
  if (!auth::meets_password_rule(password) || password.size() > kMaxPassword) {
    errors.add("password", t(texts::kPasswordRule));
  }
  std::optional<store::Invitation> invitation;
  {
    // Signing up from an invitation: it must be one the new address can use.
    auto db = ctx.database.acquire();
    invitation = named_invitation(*db, body, "token");
    if (invitation) {
      // A refusal is a pair whose second part is the text shown for the field.
      if (const auto refusal = invitation_refusal(*db, *invitation, email, t))
        errors.add("token", refusal->second);
    } else if (!trimmed(string_field(body, "token")).empty()) {
      // Unlike at sign-in, an invitation that was named but not found stops the request; a blank
      // token counts as none.
      errors.add("token", t(invitation_texts::kNotFound));
    }
  }
  errors.throw_if_any();
  // Hashing waits until the checks have passed, so invalid input costs no hash, and it is done
  // before the connection below is acquired.
  store::NewUser fresh{name,
                       email,
                       ctx.passwords.hash(password),
                       supported_language(string_field(body, "lang")),
                       avatar_color(),
                       std::nullopt};
  // supported_language gives an empty string for an unsupported tag. Resetting it stores no
  // language at all, which lets a later sign-in fill it in; an empty string would count as a
  // choice already made.
  if (fresh.language && fresh.language->empty()) fresh.language.reset();
  auto db = ctx.database.acquire();
  // Both are declared outside the try block because the reply and the mail need them after the
  // commit.
  std::optional<store::User> user;
  std::string code;
  try {
    store::Transaction tx(*db);
    store::UserRepository users(*db);
    user = users.create(fresh);
    if (invitation) {
      // The invitation's link reached this address: it is verified, and the account joins.
      users.mark_verified(user->id);
      accept_invitation(*db, *invitation, *user);
    } else {
      code = store::CredentialRepository(*db).issue_code(
          user->id, store::CodePurpose::kEmailVerification, user->email,
          ctx.settings.verification_lifetime);
    }
    tx.commit();
  } catch (const store::DatabaseError& e) {
    // Only constraint failures are read as a taken address; other database errors pass on
    // unchanged.
    if (!e.is_constraint()) throw;
    // Another sign-up with the same address won the race.
    email_taken(t);
  }
  log::info("accounts: signed up user " + std::to_string(user->id));
  // An invited account leaves code empty and gets no mail. Sending after the commit means a failed
  // sign-up cannot mail a link to an account that was not created.
  if (!code.empty()) Mailer{ctx, *db}.verification(*user, code, t);
  return http::Response::json(
      201, {{"success", true}, {"message", t(texts::kSignedUp)}, {"user", user_json(*user)}});
}

// Issues and mails a reset code when the address belongs to an account. A malformed address is
// refused before the lookup, which depends on the input alone and so says nothing about accounts.
http::Response request_password_reset(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const Texts t = Texts::for_request(body);
  const std::string email = auth::normalise_email(string_field(body, "email"));
  if (!auth::is_well_formed_email(email)) {
    http::ValidationErrors errors;
    errors.add("email", t(texts::kEmailInvalid));
    errors.throw_if_any();
  }
  auto db = ctx.database.acquire();
  if (auto user = store::UserRepository(*db).by_email(email)) {
    const std::string code = store::CredentialRepository(*db).issue_code(
        user->id, store::CodePurpose::kPasswordReset, user->email, ctx.settings.reset_lifetime);
    Mailer{ctx, *db}.reset(*user, code, t);
  }
  // The same answer for every address, so the request does not reveal who has an account.
  return http::Response::json({{"success", true}, {"message", t(texts::kResetSent)}});
}

// Needs no session: the reset code alone decides whose password changes. Redeeming it, storing the
// hash and revoking the tokens commit together, so a code is not used up without the password
// being set.
http::Response change_password(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  const Texts t = Texts::for_request(body);
  const std::string code = trimmed(string_field(body, "token_reset_password"));
  const std::string password = string_field(body, "password");
  http::ValidationErrors errors;
  if (code.empty()) errors.add("token_reset_password", t(texts::kResetInvalid));
  // Lengths are in bytes and both limits are allowed: 6 and 1024 pass, 5 and 1025 do not.
  if (password.size() < 6 || password.size() > kMaxPassword) {
    errors.add("password", t(texts::kPasswordTooShort));
  }
  errors.throw_if_any();
  // Done ahead of the connection and the transaction, at the price of one hash for a code that
  // then turns out invalid.
  const std::string hash = ctx.passwords.hash(password);
  auto db = ctx.database.acquire();
  store::Transaction tx(*db);
  store::CredentialRepository credentials(*db);
  const auto redeemed = credentials.redeem_code(code, store::CodePurpose::kPasswordReset);
  if (!redeemed) throw http::HttpError(422, t(texts::kResetInvalid));
  store::UserRepository(*db).set_password(redeemed->user_id, hash);
  // A new password ends every session that the old one opened.
  credentials.revoke_all_tokens(redeemed->user_id);
  tx.commit();
  return http::Response::json({{"success", true}, {"message", t(texts::kPasswordChanged)}});
}

// For a signed-in user. An account that is already verified gets a success reply, with no code
// issued and no mail sent.
http::Response resend_verification(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  if (user.email_verified_at) {
    return http::Response::json({{"success", true}, {"message", t(texts::kAlreadyVerified)}});
  }
  const std::string code =
      store::CredentialRepository(*db).issue_code(user.id, store::CodePurpose::kEmailVerification,
                                                  user.email, ctx.settings.verification_lifetime);
  Mailer{ctx, *db}.verification(user, code, t);
  return http::Response::json({{"success", true}, {"message", t(texts::kVerificationSent)}});
}

// Open only to accounts whose address is not verified yet; verified ones are refused before the
// new address is even read.
http::Response change_email(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  store::User user = require_user(*db, request);
  const json body = request.json_body();
  const Texts t = Texts::for_request(body, &user);
  if (user.email_verified_at) throw http::HttpError::forbidden(t(texts::kEmailLocked));
  const std::string email = auth::normalise_email(string_field(body, "email"));
  store::UserRepository users(*db);
  http::ValidationErrors errors;
  if (!auth::is_well_formed_email(email)) {
    errors.add("email", t(texts::kEmailInvalid));
  } else if (users.email_taken(email, user.id)) {
    errors.add("email", t(texts::kEmailTaken));
  }
  errors.throw_if_any();
  std::string code;
  try {
    store::Transaction tx(*db);
    // The code is tied to the new address, and both are written in one transaction. exchange_code
    // compares the code's address with the account's, so neither write is of use without the
    // other.
    users.set_email(user.id, email);
    // Links sent to the old address stop working with the address change.
    code = store::CredentialRepository(*db).issue_code(
        user.id, store::CodePurpose::kEmailVerification, email, ctx.settings.verification_lifetime);
    tx.commit();
  } catch (const store::DatabaseError& e) {
    if (!e.is_constraint()) throw;
    email_taken(t);
  }
  // Reading the user again is essential: the mail goes to user.email, and the old copy would send
  // the new link to the previous address.
  user = store::required(users.by_id(user.id), "the user");
  Mailer{ctx, *db}.verification(user, code, t);
  return http::Response::json(
      {{"success", true}, {"message", t(texts::kEmailChanged)}, {"user", user_json(user)}});
}

// Lets users read themselves only. An id that is not positive or matches no account is reported as
// not found, an existing account of someone else as forbidden.
http::Response read_user(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const std::int64_t id = parse_id(request.param("id"));
  if (id != user.id) {
    // Other users become visible through shared organisations, which do not exist yet.
    if (id <= 0 || !store::UserRepository(*db).by_id(id)) {
      throw http::HttpError::not_found(t(texts::kUserNotFound));
    }
    throw http::HttpError::forbidden(t(texts::kOtherUser));
  }
  return http::Response::json({{"user", user_json(user)}});
}

http::Response read_language(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // An account without a language answers with an empty string in both fields, not with null.
  const std::string language = user.language.value_or("");
  return http::Response::json({{"message", language}, {"language", language}});
}

// Stores and returns the canonical tag, not the text sent: `EN-us` is saved as `en`.
http::Response save_language(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const json body = request.json_body();
  const std::string language = supported_language(string_field(body, "language"));
  // The added error makes throw_if_any throw, so an empty language does not reach set_language.
  if (language.empty()) {
    http::ValidationErrors errors;
    errors.add("language", Texts::for_request(body, &user)(texts::kLanguageInvalid));
    errors.throw_if_any();
  }
  store::UserRepository(*db).set_language(user.id, language);
  return http::Response::json({{"success", true}, {"message", language}, {"language", language}});
}

}  // namespace

void register_accounts(http::Router& router, ServiceContext& ctx) {
  // Decides who may join `private-user.` channels. No value means the name belongs to another
  // rule; for names with this prefix the answer is yes only when the id in the name is the user's
  // own, so user 7 gets `private-user.7` and not `private-user.8`.
  ctx.channels.add([](store::Connection&, const store::User& user,
                      std::string_view channel) -> std::optional<bool> {
    if (!channel.starts_with("private-user.")) return std::nullopt;
    return channel_id(channel, "private-user.") == user.id;
  });

  // kBlocking marks the routes that hash or verify a password: this one, sign-up and
  // change-password. A handler that starts hashing needs the same mark.
  router.post("/api/auth", handler(ctx, sign_in), http::Work::kBlocking);
  router.post("/api/auth/exchange-code", handler(ctx, exchange_code));
  router.post("/api/auth/logout", handler(ctx, sign_out));
  router.post("/api/user", handler(ctx, sign_up), http::Work::kBlocking);
  router.post("/api/auth/reset-password", handler(ctx, request_password_reset));
  router.post("/api/auth/change-password", handler(ctx, change_password), http::Work::kBlocking);
  router.post("/api/email/verification-notification", handler(ctx, resend_verification));
  router.put("/api/user/email", handler(ctx, change_email));
  router.get("/api/user/{id}", handler(ctx, read_user));
  router.get("/api/user-language", handler(ctx, read_language));
  router.post("/api/user-language", handler(ctx, save_language));
}

}  // namespace vorn::api
