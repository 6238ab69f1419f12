#pragma once
// Reply texts of the account requests, in the two languages of the interface.
#include <string>
#include <string_view>

namespace vorn::api {

enum class Text {
  kWrongCredentials,
  kNameRequired,
  kEmailInvalid,
  kEmailTaken,
  kPasswordRule,
  kPasswordRequired,
  kPasswordTooShort,
  kSignedUp,
  kResetSent,
  kResetInvalid,
  kPasswordChanged,
  kCodeInvalid,
  kCodeRequired,
  kVerificationSent,
  kAlreadyVerified,
  kEmailChanged,
  kEmailLocked,
  kNoOrganisation,
  kEnterpriseIdInvalid,
  kLanguageInvalid,
  kUserNotFound,
  kOtherUser,
  kSignedOut,
  kVerifySubject,
  kVerifyBody,
  kResetSubject,
  kResetBody,
};

// "en…" selects English; anything else Portuguese (the product's default language).
std::string text(Text key, std::string_view lang);
// Normalises a language choice to the codes the interface ships ("pt-BR", "en"); empty when none.
std::string supported_language(std::string_view lang);

}  // namespace vorn::api
