/*
 * Maps language tags to the two supported languages and picks account replies and mail texts in
 * one of them. text runs the caller's tag through supported_language and returns the English
 * wording for `en` and the Portuguese one for anything else, so an unknown or empty tag still gets
 * an answer. Mail bodies come back with their {name} and {link} marks still in place.
 */
#include "api/accounts/account_texts.hpp"

#include <cctype>

namespace vorn::api {

// Returns the canonical spelling, `en` or `pt-BR`, or an empty string for an unsupported tag. The
// account handlers rely on that empty result: sign-in and sign-up then store no language, and
// save_language refuses the request.
std::string supported_language(std::string_view lang) {
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and a plain char above 127 can be negative.
  for (char c : lang)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // A separator must follow `en`, so `en-GB` and `EN_us` match while `english` does not.
  if (lower == "en" || lower.starts_with("en-") || lower.starts_with("en_")) return "en";
  // Portuguese matches exact tags and no other region: `pt-PT` counts as unsupported.
  if (lower == "pt" || lower == "pt-br" || lower == "pt_br") return "pt-BR";
  return {};
}

std::string text(Text key, std::string_view lang) {
  const bool en = supported_language(lang) == "en";
  // Portuguese comes first and English second. Both are plain strings, so a swapped pair compiles
  // and shows the wrong language.
  auto pick = [en](const char* pt, const char* english) { return std::string(en ? english : pt); };
  switch (key) {
    case Text::kWrongCredentials:
      return pick("E-mail ou senha incorretos.", "Incorrect e-mail or password.");
    case Text::kNameRequired:
      return pick("O nome é obrigatório.", "The name is required.");
    case Text::kEmailInvalid:
      return pick("Informe um e-mail válido.", "Enter a valid e-mail address.");
    case Text::kEmailTaken:
      return pick("Este e-mail já está em uso.", "This e-mail address is already in use.");
    case Text::kPasswordRule:
      return pick("A senha deve ter pelo menos 8 caracteres, com letras e números.",
                  "The password must have at least 8 characters, with letters and digits.");
    case Text::kPasswordRequired:
      return pick("A senha é obrigatória.", "The password is required.");
    case Text::kPasswordTooShort:
      return pick("A senha deve ter pelo menos 6 caracteres.",
                  "The password must have at least 6 characters.");
    case Text::kSignedUp:
      return pick("Conta criada. Verifique seu e-mail.", "Account created. Check your e-mail.");
    case Text::kResetSent:
      return pick("Se o e-mail estiver cadastrado, enviaremos um link para redefinir a senha.",
                  "If the address is registered, a link to reset the password is on its way.");
    case Text::kResetInvalid:
      return pick("O link de redefinição é inválido ou expirou.",
                  "The reset link is invalid or has expired.");
    case Text::kPasswordChanged:
      return pick("Senha alterada com sucesso.", "Password changed.");
    case Text::kCodeInvalid:
      return pick("Código inválido ou expirado.", "Invalid or expired code.");
    case Text::kCodeRequired:
      return pick("O código é obrigatório.", "The code is required.");
    case Text::kVerificationSent:
      return pick("E-mail de verificação enviado.", "Verification e-mail sent.");
    case Text::kAlreadyVerified:
      return pick("Este e-mail já foi verificado.", "This e-mail address is already verified.");
    case Text::kEmailChanged:
      return pick("E-mail atualizado. Verifique sua caixa de entrada.",
                  "E-mail updated. Check your inbox.");
    case Text::kEmailLocked:
      return pick("O e-mail verificado não pode ser alterado aqui.",
                  "A verified e-mail address cannot be changed here.");
    case Text::kNoOrganisation:
      return pick("Organização não encontrada.", "Organisation not found.");
    case Text::kEnterpriseIdInvalid:
      return pick("enterprise_id inválido.", "Invalid enterprise_id.");
    case Text::kLanguageInvalid:
      return pick("Idioma não suportado.", "Unsupported language.");
    case Text::kUserNotFound:
      return pick("Usuário não encontrado.", "User not found.");
    case Text::kOtherUser:
      return pick("Você só pode ver o seu próprio usuário.", "You can only read your own user.");
    case Text::kSignedOut:
      return pick("Sessão encerrada.", "Signed out.");
    case Text::kVerifySubject:
      return pick("Confirme seu e-mail no Vorn", "Confirm your e-mail on Vorn");
    // The marks must be spelled alike in both languages, as nothing at compile time ties them to
    // the values that replace them.
    case Text::kVerifyBody:
      return pick(
          "Olá, {name}!\n\nConfirme seu e-mail abrindo o link abaixo:\n\n{link}\n\n"
          "O link vale por 24 horas e pode ser usado uma vez.\n",
          "Hello, {name}!\n\nConfirm your e-mail address by opening the link below:\n\n{link}\n\n"
          "The link is valid for 24 hours and can be used once.\n");
    case Text::kResetSubject:
      return pick("Redefinição de senha do Vorn", "Reset your Vorn password");
    case Text::kResetBody:
      return pick(
          "Olá, {name}!\n\nPara criar uma nova senha, abra o link abaixo:\n\n{link}\n\n"
          "O link vale por 1 hora. Se você não pediu a redefinição, ignore este e-mail.\n",
          "Hello, {name}!\n\nTo choose a new password, open the link below:\n\n{link}\n\n"
          "The link is valid for 1 hour. If you did not ask for it, ignore this e-mail.\n");
  }
  // Reached only when key matches none of the cases. Leaving out a default label lets compilers
  // warn about an enumerator that has no case.
  return {};
}

}  // namespace vorn::api
