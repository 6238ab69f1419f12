/*
 * Holds the wording of account replies and mails as compile-time pairs, Portuguese first and
 * English second. The request handlers pass a pair to a Texts object, which settles the language
 * for that request and takes the values for the {name} and {link} marks of a mail body. Because
 * the pairs are inline constexpr, several source files can include them without clashing
 * definitions. A new text needs both languages in the same order, since the type system cannot
 * tell them apart.
 */
#pragma once
// Reply texts and mails of the account requests.
#include "api/reply_texts.hpp"

namespace vorn::api::account_texts {

// One wording serves an unknown address and a wrong password, so the reply does not tell which of
// the two it was.
inline constexpr Phrase kWrongCredentials{"E-mail ou senha incorretos.",
                                          "Incorrect e-mail or password."};
inline constexpr Phrase kNameRequired{"O nome é obrigatório.", "The name is required."};
inline constexpr Phrase kEmailInvalid{"Informe um e-mail válido.", "Enter a valid e-mail address."};
inline constexpr Phrase kEmailTaken{"Este e-mail já está em uso.",
                                    "This e-mail address is already in use."};
// Sign-up answers with this rule; setting a password through a reset code answers with
// kPasswordTooShort, whose minimum is 6.
inline constexpr Phrase kPasswordRule{
    "A senha deve ter pelo menos 8 caracteres, com letras e números.",
    "The password must have at least 8 characters, with letters and digits."};
inline constexpr Phrase kPasswordRequired{"A senha é obrigatória.", "The password is required."};
inline constexpr Phrase kPasswordTooShort{"A senha deve ter pelo menos 6 caracteres.",
                                          "The password must have at least 6 characters."};
inline constexpr Phrase kSignedUp{"Conta criada. Verifique seu e-mail.",
                                  "Account created. Check your e-mail."};
// The conditional wording matters: the same reply goes out whether or not the address has an
// account.
inline constexpr Phrase kResetSent{
    "Se o e-mail estiver cadastrado, enviaremos um link para redefinir a senha.",
    "If the address is registered, a link to reset the password is on its way."};
// Covers a missing reset code as well as one that could not be redeemed.
inline constexpr Phrase kResetInvalid{"O link de redefinição é inválido ou expirou.",
                                      "The reset link is invalid or has expired."};
inline constexpr Phrase kPasswordChanged{"Senha alterada com sucesso.", "Password changed."};
inline constexpr Phrase kCodeInvalid{"Código inválido ou expirado.", "Invalid or expired code."};
inline constexpr Phrase kCodeRequired{"O código é obrigatório.", "The code is required."};
inline constexpr Phrase kVerificationSent{"E-mail de verificação enviado.",
                                          "Verification e-mail sent."};
inline constexpr Phrase kAlreadyVerified{"Este e-mail já foi verificado.",
                                         "This e-mail address is already verified."};
inline constexpr Phrase kEmailChanged{"E-mail atualizado. Verifique sua caixa de entrada.",
                                      "E-mail updated. Check your inbox."};
inline constexpr Phrase kEmailLocked{"O e-mail verificado não pode ser alterado aqui.",
                                     "A verified e-mail address cannot be changed here."};
inline constexpr Phrase kLanguageInvalid{"Idioma não suportado.", "Unsupported language."};
inline constexpr Phrase kUserNotFound{"Usuário não encontrado.", "User not found."};
inline constexpr Phrase kOtherUser{"Você só pode ver o seu próprio usuário.",
                                   "You can only read your own user."};
inline constexpr Phrase kSignedOut{"Sessão encerrada.", "Signed out."};
inline constexpr Phrase kVerifySubject{"Confirme seu e-mail no Vorn",
                                       "Confirm your e-mail on Vorn"};
// The 24 hours are fixed words, while the code's real lifetime comes from the
// verification_lifetime setting, so a change to one calls for a change to the other.
inline constexpr Phrase kVerifyBody{
    "Olá, {name}!\n\nConfirme seu e-mail abrindo o link abaixo:\n\n{link}\n\n"
    "O link vale por 24 horas e pode ser usado uma vez.\n",
    "Hello, {name}!\n\nConfirm your e-mail address by opening the link below:\n\n{link}\n\n"
    "The link is valid for 24 hours and can be used once.\n"};
inline constexpr Phrase kResetSubject{"Redefinição de senha do Vorn", "Reset your Vorn password"};
// The 1 hour is likewise fixed here and has to agree with the reset_lifetime setting.
inline constexpr Phrase kResetBody{
    "Olá, {name}!\n\nPara criar uma nova senha, abra o link abaixo:\n\n{link}\n\n"
    "O link vale por 1 hora. Se você não pediu a redefinição, ignore este e-mail.\n",
    "Hello, {name}!\n\nTo choose a new password, open the link below:\n\n{link}\n\n"
    "The link is valid for 1 hour. If you did not ask for it, ignore this e-mail.\n"};

}  // namespace vorn::api::account_texts
