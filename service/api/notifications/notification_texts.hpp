/*
 * Holds the wording of notifications as compile-time data: a table with a row for each kind, then
 * single phrases for replies and mails. Each phrase has its Portuguese text first and its English
 * text second. The {placeholders} are filled from name and value pairs given by the code that uses
 * the phrase, so renaming one means changing that code too, and both languages of a phrase must
 * use the same names.
 */
#pragma once
// Texts of notifications: what each kind says (in the recipient's language), the replies of the
// notification requests and the notification and summary e-mails.
#include "api/reply_texts.hpp"

namespace vorn::api::notification_texts {

// What one kind of notification says; {name} is who acted, {local} where.
struct KindTexts {
  // The key a draft gives as its `type`; the tests find it again as `type` in the stored context.
  std::string_view type;
  std::string_view notification_type;  // the record's family
  Phrase title;
  Phrase message;
};

// Several kinds share a family: `deadline_reached` and `comment_mention` are both "card", while
// `role_changed` is "enterprise". In `enterprise_invite`, {name} is the workspace rather than a
// person. `recurrent_card`, `trash_restored` and `deadline_reached` have no {name}, as their texts
// tell of no one acting.
inline constexpr KindTexts kKinds[] = {
    {"responsable_card",
     "card",
     {"Responsável atribuído", "Responsible assigned"},
     {"{name} definiu você como responsável pelo card {local}",
      "{name} assigned you as responsible for card {local}"}},
    {"recurrent_card",
     "card",
     {"Card recorrente", "Recurrent card"},
     {"O card recorrente {local} foi criado automaticamente",
      "Recurrent card {local} has been automatically created"}},
    {"message_received",
     "chat",
     {"Nova mensagem", "New message"},
     {"Você recebeu uma nova mensagem de {name} no chat {local}",
      "You received a new message from {name} in chat {local}"}},
    {"promoted",
     "environment",
     {"Acesso promovido", "Access promoted"},
     {"{name} promoveu seu nível de acesso no ambiente {local}",
      "{name} promoted your access level in environment {local}"}},
    {"trash_restored",
     "environment",
     {"Lixeira restaurada", "Trash restored"},
     {"Itens da lixeira foram restaurados: {local}", "Trash items have been restored: {local}"}},
    {"deadline_reached",
     "card",
     {"Prazo atingido", "Deadline reached"},
     {"Atenção: o prazo do card {local} foi atingido",
      "Attention: the deadline for card {local} has reached"}},
    {"enterprise_invite",
     "enterprise_invite",
     {"Novo convite de empresa", "New enterprise invitation"},
     {"Você foi convidado para o espaço de trabalho {name}",
      "You have been invited to the workspace {name}"}},
    {"card_updated",
     "card",
     {"Card atualizado", "Card updated"},
     {"{name} fez alterações no card {local}", "{name} made changes to card {local}"}},
    {"role_changed",
     "enterprise",
     {"Cargo alterado", "Role changed"},
     {"{name} alterou seu cargo na empresa {local}",
      "{name} changed your role in enterprise {local}"}},
    {"card_comment",
     "card",
     {"Novo comentário", "New comment"},
     {"{name} comentou no card {local}", "{name} commented on card {local}"}},
    {"card_mention",
     "card",
     {"Você foi mencionado", "You were mentioned"},
     {"{name} mencionou você na descrição do card {local}",
      "{name} mentioned you in the description of card {local}"}},
    {"comment_mention",
     "card",
     {"Você foi mencionado", "You were mentioned"},
     {"{name} mencionou você em um comentário no card {local}",
      "{name} mentioned you in a comment on card {local}"}},
    {"note_mention",
     "card",
     {"Você foi mencionado", "You were mentioned"},
     {"{name} mencionou você em uma nota no card {local}",
      "{name} mentioned you in a note on card {local}"}},
    {"chat_mention",
     "chat",
     {"Você foi mencionado", "You were mentioned"},
     {"{name} mencionou você no chat {local}", "{name} mentioned you in chat {local}"}},
};

// Used alike for an id that does not exist and for one that belongs to somebody else.
inline constexpr Phrase kNotFound{"Notificação não encontrada.", "Notification not found."};
inline constexpr Phrase kDone{"Sucesso", "Success"};
// {field} takes the request's own field name, such as "status", in both languages.
inline constexpr Phrase kInvalidField{"O campo {field} é inválido.",
                                      "The field {field} is invalid."};
inline constexpr Phrase kInvalidEmail{"Informe um e-mail válido.", "Enter a valid e-mail."};
inline constexpr Phrase kInvalidTime{"Use o formato HH:mm.", "Use the HH:mm form."};
inline constexpr Phrase kSomeone{"Alguém", "Someone"};

// {count} is the number of items in this one mail, capped by the recipient's limit, not everything
// still owed.
inline constexpr Phrase kMailSubject{"Vorn: {count} nova(s) notificação(ões) em {enterprise}",
                                     "Vorn: {count} new notification(s) in {enterprise}"};
inline constexpr Phrase kSummarySubject{"Vorn: seu resumo de {enterprise}",
                                        "Vorn: your summary of {enterprise}"};
// Opens both the notification mail and the summary; the sender adds the blank line after it.
inline constexpr Phrase kGreeting{"Olá, {name}.", "Hello, {name}."};
// {count} is the unread items left out of the list: 12 unread with 5 shown gives 7.
inline constexpr Phrase kMore{"… e mais {count}.", "… and {count} more."};
// {url} is the service's public address from the settings.
inline constexpr Phrase kOpen{"Abra o Vorn: {url}", "Open Vorn: {url}"};
inline constexpr Phrase kSectionUnread{"Notificações não lidas", "Unread notifications"};
inline constexpr Phrase kSectionToday{"Prazos de hoje", "Due today"};
inline constexpr Phrase kSectionWeek{"Prazos dos próximos 7 dias", "Due in the next 7 days"};
inline constexpr Phrase kSectionOverdue{"Atrasados", "Overdue"};
// Set in parentheses after a card's title in the summary's deadline sections.
inline constexpr Phrase kDueOn{"prazo {date}", "due {date}"};

}  // namespace vorn::api::notification_texts
