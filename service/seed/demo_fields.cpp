/*
 * Creates custom fields for the demo environments and fills part of their cards. Environments are
 * matched to the field table by exact name, and each match becomes a field whose values are
 * computed from the card's position in id order. No randomness is involved, so the same cards get
 * the same values. The stored field returned by the repository is what values are built from,
 * because it carries the ids of the options.
 */
#include "seed/demo_fields.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "store/inputs.hpp"

namespace vorn::seed {
namespace {

struct OptionSpec {
  std::string_view content;
  std::string_view color;
};

// One row of the field table. A row whose environment name matches none in the organisation is
// ignored.
struct FieldSpec {
  std::string_view environment;
  std::string_view name;
  std::string_view type;              // as stored; "website" is how older clients named link fields
  std::array<OptionSpec, 4> options;  // select fields; empty contents are padding
  int filled_percent;                 // of the environment's cards that get a value
};

// Row order matters: within an environment it sets the fields' sort order. "Canal" appears twice,
// as separate fields with their own options. The file field has 0 percent, so its cards stay
// without a value.
constexpr std::array<FieldSpec, 15> kFields = {{
    {"Produto",
     "Tipo",
     "select",
     {{{"Funcionalidade", "#2563eb"}, {"Bug", "#e11d48"}, {"Débito técnico", "#d97706"}, {}}},
     80},
    {"Produto", "Estimativa (pontos)", "number", {}, 70},
    {"Produto", "Entrega prevista", "date", {}, 50},
    {"Produto", "Especificação", "website", {}, 35},
    {"Produto", "Depende de", "relation", {}, 20},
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
  // Runs on across environments without a reset, so no two fields created here share a sort value.
  double sort = 0;
  for (const auto& place : demo_environments(db, people.enterprise_id)) {
    const std::vector<std::int64_t> cards = cards_of(db, place.id);
    for (const auto& spec : kFields) {
      if (spec.environment != place.name) continue;
      std::vector<store::NewOption> options;
      // Drops the padding, so a select field gets just its real options and other types get none.
      for (const auto& o : spec.options)
        if (!o.content.empty()) options.push_back({std::string(o.content), std::string(o.color)});
      const store::Input input =
          repo.create({.enterprise_id = people.enterprise_id,
                       .environment_id = place.id,
                       .name = std::string(spec.name),
                       .type = std::string(spec.type),
                       .sort = sort++,
                       .relation_environment_id =
                           spec.type == "relation" ? std::optional(place.id) : std::nullopt},
                      options);
      // At 20 percent, cards 0, 3 and 11 are filled, their slots being 0, 11 and 7. As 37 and 100
      // share no factor, each run of 100 cards meets every slot once and the share is exact.
      for (std::size_t i = 0; i < cards.size(); ++i) {
        // Spread the filled cards evenly: card i is filled when its slot falls in the share.
        if (static_cast<int>((i * 37) % 100) >= spec.filled_percent) continue;
        if (const auto value = value_for(input, i, cards, place.id))
          repo.write_value(cards[i], input.id, *value);
      }
    }
  }
}

}  // namespace vorn::seed
