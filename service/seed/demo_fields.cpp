#include "seed/demo_fields.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "store/environments.hpp"
#include "store/inputs.hpp"

namespace vorn::seed {
namespace {

struct OptionSpec {
  std::string_view content;
  std::string_view color;
};

struct FieldSpec {
  std::string_view environment;
  std::string_view name;
  std::string_view type;              // as stored; "website" is how older clients named link fields
  std::array<OptionSpec, 4> options;  // select fields; empty contents are padding
  int filled_percent;                 // of the environment's cards that get a value
  std::string_view relation_to = {};  // relation fields: the target environment (else its own)
  bool subtask_column = false;        // shown as a column of the environment's subtask lists
  bool on_card = true;                // false: shown in the card detail only
};

constexpr std::array<FieldSpec, 17> kFields = {{
    {"Produto",
     "Tipo",
     "select",
     {{{"Funcionalidade", "#2563eb"}, {"Bug", "#e11d48"}, {"Débito técnico", "#d97706"}, {}}},
     80,
     {},
     true},
    {"Produto", "Estimativa (pontos)", "number", {}, 70, {}, true},
    {"Produto", "Entrega prevista", "date", {}, 50},
    {"Produto", "Especificação", "website", {}, 35, {}, false, false},
    {"Produto", "Depende de", "relation", {}, 20},
    // Product work approved by a board decision, which only the owner and the manager may read:
    // the member sees these values as restricted.
    {"Produto", "Decisão da diretoria", "relation", {}, 25, "Diretoria"},
    {"Suporte ao Cliente", "Cliente", "text", {}, 90},
    {"Suporte ao Cliente",
     "Canal",
     "select",
     {{{"E-mail", "#0284c7"},
       {"Telefone", "#16a34a"},
       {"Chat", "#7c3aed"},
       {"WhatsApp", "#059669"}}},
     85},
    {"Suporte ao Cliente", "Abertura", "datetime-local", {}, 75},
    // Tickets point at the product work that answers them, in another environment.
    {"Suporte ao Cliente", "Bug relacionado", "relation", {}, 45, "Produto"},
    {"Suporte ao Cliente", "Anexos do cliente", "file", {}, 0},
    {"Campanhas",
     "Canal",
     "select",
     {{{"Instagram", "#db2777"}, {"LinkedIn", "#0284c7"}, {"E-mail", "#ca8a04"}, {}}},
     80},
    {"Campanhas", "Orçamento (R$)", "number", {}, 60},
    {"Campanhas", "Publicação", "date", {}, 55},
    {"Campanhas", "Peça final", "link", {}, 30},
    {"Diretoria", "Valor (R$)", "number", {}, 70},
    {"Diretoria", "Decidir até", "date", {}, 60},
}};

constexpr std::array<std::string_view, 8> kClients = {
    "Padaria Sol", "Oficina do Zé",  "Clínica Vida",  "Studio Aurora",
    "Mercado Bom", "Escola Pinguim", "Hotel Mirante", "Ana Souza"};

struct Place {
  std::int64_t id;
  std::string name;
};

std::vector<Place> demo_environments(store::Connection& db, std::int64_t enterprise_id) {
  std::vector<Place> list;
  auto q = db.query("SELECT id, name FROM environments WHERE enterprise_id = ? ORDER BY id",
                    enterprise_id);
  while (q->step()) list.push_back({q->int64(0), q->text(1)});
  return list;
}

// The id order fixes each card's index, on which both the share of filled cards and the values
// depend.
std::vector<std::int64_t> cards_of(store::Connection& db, std::int64_t environment_id) {
  std::vector<std::int64_t> ids;
  auto q = db.query("SELECT card_id FROM card_pivots WHERE environment_id = ? ORDER BY card_id",
                    environment_id);
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

// The subtasks (not checklist items) of the environment's cards.
std::vector<std::int64_t> subtasks_of(store::Connection& db, std::int64_t environment_id) {
  std::vector<std::int64_t> ids;
  auto q = db.query(
      "SELECT c.id FROM cards c JOIN card_pivots cp ON cp.card_id = c.parent_card_id "
      "WHERE cp.environment_id = ? AND c.checklist = 0 AND c.deleted_at IS NULL ORDER BY c.id",
      environment_id);
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

std::optional<std::int64_t> environment_named(const std::vector<Place>& places,
                                              std::string_view name) {
  for (const auto& place : places)
    if (place.name == name) return place.id;
  return std::nullopt;
}

// Pads to two digits, 7 becoming "07". The remainder keeps just the last two digits of larger
// numbers.
std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// A value for the field on the `i`-th card; none for a file field.
std::optional<store::ValueWrite> value_for(const store::Input& input, std::size_t i,
                                           const std::vector<std::int64_t>& cards,
                                           std::int64_t environment_id) {
  store::ValueWrite v;
  // The remainder is 0, 7, 14 or 21, so the day is 1, 8, 15 or 22 and exists in any month. Months
  // run from 1 to 3.
  const int day = 1 + static_cast<int>(i * 7 % 28);
  const int month = 1 + static_cast<int>(i % 3);
  if (input.type == "select") {
    // Also prevents a remainder by zero when picking the option below.
    if (input.option_selects.empty()) return std::nullopt;
    // The choice is held by the option's id, while the content is the text "null". Options rotate
    // with the index: with three of them, card 4 gets the second.
    v.content = "null";
    v.option_select_id = input.option_selects[i % input.option_selects.size()].id;
  } else if (input.type == "number") {
    // The field's name decides the range, so renaming "Estimativa" would switch it to amounts.
    // Points run from 1 to 13, card 5 getting 1 + 15 % 13 = 3. Amounts start at 500 and wrap: card
    // 13 gets 500 + 9750 % 9500 = 750.
    v.content = input.name.starts_with("Estimativa") ? std::to_string(1 + i * 3 % 13)
                                                     : std::to_string(500 + i * 750 % 9500);
  } else if (input.type == "date") {
    // Day comes before month: card 4 gets "01/02/2027".
    v.content = two_digits(day) + "/" + two_digits(month) + "/2027";
  } else if (input.type == "datetime-local") {
    // Hours stay between 8 and 17 and minutes are quarters: card 3 gets "22/12/2026 11:45:00".
    v.content = two_digits(day) + "/12/2026 " + two_digits(8 + static_cast<int>(i % 10)) + ":" +
                two_digits(static_cast<int>(i * 15 % 60)) + ":00";
  } else if (input.type == "text") {
    v.content = std::string(kClients[i % kClients.size()]);
  } else if (input.type == "website") {
    v.content = "https://docs.vorn.app/especificacoes/" + std::to_string(100 + i);
  } else if (input.type == "link") {
    v.content = "https://drive.vorn.app/pecas/campanha-" + std::to_string(10 + i);
  } else if (input.type == "relation") {
    // With a single card the next one would be the card itself, so no relation is made. Otherwise
    // each card points to the following one and the last wraps round to the first.
    if (cards.size() < 2) return std::nullopt;
    v.content = "null";
    v.relation_card_id = cards[(i + 1) % cards.size()];
    v.relation_environment_id = environment_id;
  } else {
    return std::nullopt;
  }
  return v;
}

}  // namespace

void seed_demo_fields(store::Connection& db, const DemoPeople& people) {
  store::InputRepository repo(db);
  double sort = 0;
  const std::vector<Place> places = demo_environments(db, people.enterprise_id);
  for (const auto& place : places) {
    const std::vector<std::int64_t> cards = cards_of(db, place.id);
    const std::vector<std::int64_t> subtasks = subtasks_of(db, place.id);
    for (const auto& spec : kFields) {
      if (spec.environment != place.name) continue;
      std::vector<store::NewOption> options;
      for (const auto& o : spec.options)
        if (!o.content.empty()) options.push_back({std::string(o.content), std::string(o.color)});
      const std::int64_t target =
          spec.relation_to.empty() ? place.id
                                   : environment_named(places, spec.relation_to).value_or(place.id);
      const store::Input input =
          repo.create({.enterprise_id = people.enterprise_id,
                       .environment_id = place.id,
                       .name = std::string(spec.name),
                       .type = std::string(spec.type),
                       .sort = sort++,
                       .relation_environment_id =
                           spec.type == "relation" ? std::optional(target) : std::nullopt},
                      options);
      if (!spec.on_card) repo.set_visibility(input.id, true, "ONLY_DETAIL");
      const std::vector<std::int64_t> targets = target == place.id ? cards : cards_of(db, target);
      for (std::size_t i = 0; i < cards.size(); ++i) {
        // Spread the filled cards evenly: card i is filled when its slot falls in the share.
        if (static_cast<int>((i * 37) % 100) >= spec.filled_percent) continue;
        if (const auto value = value_for(input, i, targets, target))
          repo.write_value(cards[i], input.id, *value);
      }
      if (!spec.subtask_column) continue;
      // The column shows in every subtask list of the environment, so the subtasks carry it too.
      repo.add_task_column(place.id, input.id);
      for (std::size_t i = 0; i < subtasks.size(); ++i)
        if (const auto value = value_for(input, i, targets, target))
          repo.write_value(subtasks[i], input.id, *value);
    }
    // Campaign cards carry no contact: their detail leaves e-mail and phone out.
    if (place.name == "Campanhas") {
      store::EnvironmentRepository environments(db);
      for (const char* contact : {"email", "phone"})
        environments.set_field_visibility(place.id, contact, "NONE");
    }
  }
}

}  // namespace vorn::seed
