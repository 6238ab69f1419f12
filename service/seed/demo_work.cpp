/*
 * Turns the constant tables of demo_work_data.hpp into rows: folders first, then each environment
 * with its members, columns, labels and cards. seed_environment does one environment and hands the
 * created columns and labels to seed_cards, which derives each card from its index and from rolls
 * of a shared Dice. Because the Dice is passed by reference, adding or removing a roll shifts the
 * choices made after it. The bench board takes a separate path, with plain numbered cards and
 * transactions of its own.
 */
#include "seed/demo_work.hpp"

#include <ctime>
#include <map>

#include "core/log.hpp"
#include "core/time.hpp"
#include "seed/demo_work_data.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"
#include "store/folders.hpp"
#include "store/history.hpp"
#include "store/pipelines.hpp"

// The records below are built with designated initializers that leave defaulted members out;
// GCC 12 warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::seed {
namespace {

using namespace demo_data;

// "yyyy-MM-dd HH:mm:ss" (UTC) of now shifted by whole days and hours.
std::string stamp(int days, int hour) {
  // `days` moves the date, while `hour` replaces the time of day: at 2025-03-10 22:40 UTC,
  // stamp(-1, 18) gives "2025-03-09 18:00:00".
  const std::time_t t = static_cast<std::time_t>(clock::now_seconds()) + days * 86400;
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  // The result takes 19 characters and a terminator; snprintf would cut a longer one off instead
  // of overrunning.
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:00:00", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, hour);
  return text;
}

// A fixed sequence of choices, so every demo database looks the same.
class Dice {
 public:
  // Returns 0 to sides - 1; `sides` must be positive, since it is the divisor. The multiplication
  // wraps modulo 2^64, which is defined for unsigned types. The shift drops the low bits, which
  // repeat with short periods in this kind of generator, and leaves 31 bits, so the remainder fits
  // an int.
  int roll(int sides) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(sides));
  }

 private:
  // The fixed start value makes each new Dice repeat the same sequence.
  std::uint64_t state_ = 2026;
};

// The person a grant names; none when the demo has no such account.
const store::User* person(const DemoPeople& people, Who who) {
  // The pointers lead into `people`, so they are valid as long as that object is.
  switch (who) {
    case Who::kOwner:
      return &people.owner;
    case Who::kManager:
      return people.manager ? &*people.manager : nullptr;
    case Who::kMember:
      return people.member ? &*people.member : nullptr;
  }
  return nullptr;
}

// A card body in the editor's document form: a heading, a paragraph with marks and a link, a
// list and a to-do list.
constexpr std::string_view kDemoBody =
    R"([{"type":"h2","children":[{"text":"Contexto"}]},)"
    R"({"type":"p","children":[{"text":"Combinado com o cliente na reunião de segunda: "},)"
    R"({"text":"entrega em duas etapas","bold":true},{"text":", com revisão do "},)"
    R"({"type":"a","url":"https://docs.vorn.app/briefing","children":[{"text":"briefing"}]},)"
    R"({"text":" antes da aprovação."}]},)"
    R"({"type":"p","indent":1,"listStyleType":"disc","children":[{"text":"Validar o escopo com o time"}]},)"
    R"({"type":"p","indent":1,"listStyleType":"disc","children":[{"text":"Ajustar o cronograma","italic":true}]},)"
    R"({"type":"p","indent":1,"listStyleType":"todo","checked":true,"children":[{"text":"Enviar proposta"}]},)"
    R"({"type":"p","indent":1,"listStyleType":"todo","checked":false,"children":[{"text":"Receber o aceite"}]}])";

// Takes the new value before the old one, so that entries without an old value can leave the last
// argument out.
void history(store::HistoryRepository& h, std::int64_t card_id, std::int64_t user_id,
             std::string type, std::string field, std::optional<std::string> new_value,
             std::optional<std::string> old_value = std::nullopt) {
  h.append({.card_id = card_id,
            .user_id = user_id,
            .type = std::move(type),
            .field = std::move(field),
            .old_value = std::move(old_value),
            .new_value = std::move(new_value)});
}

// Needs at least one column, because the card index is taken modulo their number; `labels` may be
// empty. Each step that changes a card is followed by a history entry, so the log tells the same
// story as the rows.
void seed_cards(store::Connection& db, const DemoPeople& people, const EnvironmentSpec& spec,
                std::int64_t environment_id, const std::vector<store::Pipeline>& columns,
                const std::vector<store::Label>& labels, Dice& dice) {
  store::CardRepository cards(db);
  store::HistoryRepository log(db);
  // The owner is in the crew from the start, so a roll over its size never gets zero sides. Grants
  // with an empty role are padding and would otherwise list the owner again.
  std::vector<const store::User*> crew = {&people.owner};
  for (const auto& g : spec.grants) {
    const store::User* who = person(people, g.who);
    if (!g.role.empty() && who) crew.push_back(who);
  }
  for (int i = 0; i < spec.cards; ++i) {
    // Cards are dealt to the columns in turn: 55 cards over five columns give 11 each.
    const std::size_t column = static_cast<std::size_t>(i) % columns.size();
    const bool last_column = column + 1 == columns.size();
    // The last column counts as done and the ones between first and last as started; with a single
    // column, cards are done and not started.
    const bool started = column > 0 && !last_column;
    // Every verb meets every object once before any title repeats (80 distinct titles).
    const auto n = static_cast<std::size_t>(i);
    // Card 12 takes verb (1 + 12) % 8 = 5 and object 2, in "Produto" "Refatorar tela de cadastro".
    // Ten cards later the object is the same but the verb has moved on by 11, which is 3 modulo 8,
    // so eight rounds pass before a pair returns.
    const std::string title =
        std::string(spec.verbs[(n / 10 + n) % 8]) + " " + std::string(spec.objects[n % 10]);
    // Some due dates are past (overdue unless done), some soon, some without a date.
    const int due_roll = dice.roll(10);
    // Rolls 0 to 2 give a date 1 to 10 days back at 18:00, 3 to 7 one from today to 20 days ahead
    // between 09:00 and 17:00, and 8 or 9 leave it empty.
    std::optional<std::string> due;
    if (due_roll < 3)
      due = stamp(-1 - dice.roll(10), 18);
    else if (due_roll < 8)
      due = stamp(dice.roll(21), 9 + dice.roll(9));
    // Five sides for four priorities: a roll of 4 means the card has none.
    const int priority_roll = dice.roll(5);
    const store::User& creator =
        *crew[static_cast<std::size_t>(dice.roll(static_cast<int>(crew.size())))];
    // Done cards get a conclusion date 0 to 4 days back, started ones a progress date 0 to 6 days
    // back, and cards waiting in the first of several columns get neither. The rolls inside the
    // braces run in the order the fields are written.
    const store::Card card = cards.create(
        {.enterprise_id = people.enterprise_id,
         .user_id = creator.id,
         .environment_id = environment_id,
         .pipeline_id = columns[column].id,
         .title = title,
         .description = i % 3 == 0
                            ? std::optional<std::string>("Detalhes combinados na última reunião.")
                            : std::nullopt,
         .priority = priority_roll < 4 ? std::optional(std::string(kPriorities[priority_roll]))
                                       : std::nullopt,
         .due_date = due,
         .date_conclusion = last_column ? std::optional(stamp(-dice.roll(5), 16)) : std::nullopt,
         .progress = started ? std::optional(stamp(-dice.roll(7), 10)) : std::nullopt});
    history(log, card.id, creator.id, "created", "card", title);
    // Every fourth card gets the rich body through a second write, on a copy because `card` is
    // const.
    if (i % 4 == 0) {
      store::Card with_body = card;
      with_body.content = std::string(kDemoBody);
      cards.save(with_body);
    }
    // Rolled separately from the creator, so both can be the same person.
    const store::User& responsible =
        *crew[static_cast<std::size_t>(dice.roll(static_cast<int>(crew.size())))];
    cards.add_responsible(card.id, responsible.id);
    history(log, card.id, creator.id, "add", "responsible", responsible.name);
    // Two cards in three get a label. With no labels the test stops before rolling, which also
    // keeps the roll below from having zero sides.
    if (!labels.empty() && dice.roll(3) > 0) {
      const auto& label =
          labels[static_cast<std::size_t>(dice.roll(static_cast<int>(labels.size())))];
      cards.add_label(card.id, label.id);
      history(log, card.id, creator.id, "add", "label", label.name);
    }
    // A card beyond the first column is logged as one direct move from there, made by its
    // responsible person.
    if (column > 0) {
      history(log, card.id, responsible.id, "move", "pipeline_id", columns[column].name,
              columns[0].name);
    }
    // Every fifth card gets two subtasks, which may draw the same title. The first is concluded if
    // the parent is in the last column: with four columns, card 15 falls in column 3 and
    // qualifies.
    if (i % 5 == 0) {
      for (int s = 0; s < 2; ++s) {
        // The 6 must match the size of kSubtasks: with a shorter list the index could run past the
        // end, and in a longer one the extra titles would not be picked.
        const auto subtask_title = kSubtasks[static_cast<std::size_t>(dice.roll(6))];
        const store::Card subtask =
            cards.create({.enterprise_id = people.enterprise_id,
                          .user_id = creator.id,
                          .environment_id = environment_id,
                          .parent_card_id = card.id,
                          .title = std::string(subtask_title),
                          .date_conclusion =
                              s == 0 && last_column ? std::optional(stamp(-1, 12)) : std::nullopt});
        cards.add_responsible(subtask.id, responsible.id);
        history(log, card.id, creator.id, "add", "subtask", std::string(subtask_title));
      }
    }
    // Checklist items are child cards with the `checklist` flag and no column of their own. Card 9
    // takes entries 4, 0 and 1 of the five, so the three differ; the first one is already
    // concluded.
    if (i % 4 == 1) {
      for (std::size_t c = 0; c < 3; ++c) {
        const auto item = kChecklist[(static_cast<std::size_t>(i) + c) % kChecklist.size()];
        cards.create({.enterprise_id = people.enterprise_id,
                      .user_id = creator.id,
                      .environment_id = environment_id,
                      .parent_card_id = card.id,
                      .checklist = true,
                      .title = std::string(item),
                      .date_conclusion = c == 0 ? std::optional(stamp(-2, 11)) : std::nullopt});
        history(log, card.id, creator.id, "add", "checklist", std::string(item));
      }
    }
    if (i % 3 == 2) {
      const store::User& author =
          *crew[static_cast<std::size_t>(dice.roll(static_cast<int>(crew.size())))];
      // As with the subtasks, the 6 is the size of kComments.
      const auto text = kComments[static_cast<std::size_t>(dice.roll(6))];
      cards.add_comment(card.id, people.enterprise_id, author.id, std::string(text));
      history(log, card.id, author.id, "add", "comment", std::string(text));
    }
  }
}

// One environment as the seed describes it, with its grants, columns, labels and cards.
void seed_environment(store::Connection& db, const DemoPeople& people, const EnvironmentSpec& spec,
                      std::optional<std::int64_t> folder_id, Dice& dice) {
  // The environment is created first because members, columns, labels and cards refer to its id.
  // Cards come last, since they need the stored columns and labels.
  store::EnvironmentRepository environments(db);
  store::PipelineRepository pipelines(db);
  const store::Environment e =
      environments.create({people.enterprise_id, folder_id, people.owner.id, std::string(spec.name),
                           std::string(spec.emoji), std::string(spec.color),
                           std::string(spec.permission), spec.only_member});
  for (const auto& g : spec.grants) {
    // A grant is skipped when its role name does not parse, as with the padding, or when the demo
    // lacks that person.
    const auto role = store::parse_environment_role(g.role);
    if (const store::User* who = person(people, g.who); role && who)
      environments.set_member(e.id, who->id, *role);
  }
  if (spec.owner_favorite) environments.set_favorite(e.id, people.owner.id, true);
  environments.enable_view(e.id, people.owner.id, 1);
  // Only named columns are collected, so the vector's size is the real number of columns and its
  // last element is the one seed_cards treats as done.
  std::vector<store::Pipeline> columns;
  for (const auto& c : spec.columns) {
    if (c.name.empty()) continue;
    columns.push_back(
        pipelines.create({people.enterprise_id, e.id, std::string(c.name), std::string(c.color),
                          c.emoji.empty() ? std::nullopt : std::optional(std::string(c.emoji))}));
  }
  std::vector<store::Label> labels;
  for (const auto& l : spec.labels) {
    if (!l.name.empty())
      labels.push_back(pipelines.create_label(e.id, std::string(l.name), std::string(l.color)));
  }
  seed_cards(db, people, spec, e.id, columns, labels, dice);
}

}  // namespace

void seed_demo_work(store::Connection& db, const DemoPeople& people) {
  store::FolderRepository folders(db);
  // The keys are views of the names in kFolders, which exist for the whole run of the program.
  std::map<std::string_view, std::int64_t> folder_ids;
  for (const auto& f : kFolders) {
    folder_ids[f.name] = folders
                             .create(people.enterprise_id, std::nullopt, people.owner.id,
                                     std::string(f.name), std::string(f.emoji))
                             .id;
  }
  // One Dice runs through all environments, so each continues the sequence where the one before
  // stopped.
  Dice dice;
  int card_total = 0;
  for (const auto& spec : kEnvironments) {
    // at() throws if an environment names a folder that kFolders lacks, so a misspelt name stops
    // the seeding.
    seed_environment(db, people, spec,
                     spec.folder.empty() ? std::nullopt : std::optional(folder_ids.at(spec.folder)),
                     dice);
    // Counts the cards of the tables (55 + 40 + 35 + 20 = 150), not their subtasks and checklist
    // items.
    card_total += spec.cards;
  }
  log::info("seed: demo work set-up with " + std::to_string(kEnvironments.size()) +
            " environments and " + std::to_string(card_total) + " cards");
}

void seed_second_organisation_work(store::Connection& db, const DemoPeople& people) {
  // A fresh Dice keeps this work independent of how many rolls the first organisation used.
  Dice dice;
  seed_environment(db, people, kSecondOrganisationEnvironment, std::nullopt, dice);
}

void seed_bench_board(store::Connection& db, std::int64_t enterprise_id, std::int64_t owner_id,
                      std::int64_t cards) {
  const std::string name = "Bench " + std::to_string(cards);
  store::EnvironmentRepository environments(db);
  // The exact comparison decides, so a similar name such as "Bench 1000" does not count as "Bench
  // 100".
  for (const auto& e : environments.of_enterprise(enterprise_id, name))
    if (e.name == name) return;
  std::int64_t environment_id = 0;
  std::vector<std::int64_t> columns;
  {
    // The environment and its ten columns are committed together, and the block ends this
    // transaction before the card chunks open theirs.
    store::Transaction tx(db);
    environment_id =
        environments.create({enterprise_id, std::nullopt, owner_id, name, "📊", "#0ea5e9"}).id;
    store::PipelineRepository pipelines(db);
    for (int c = 1; c <= 10; ++c) {
      columns.push_back(pipelines
                            .create({.enterprise_id = enterprise_id,
                                     .environment_id = environment_id,
                                     .name = "Coluna " + std::to_string(c),
                                     .color = "#3b82f6"})
                            .id);
    }
    tx.commit();
  }
  store::CardRepository repo(db);
  constexpr std::int64_t kChunk = 1000;
  // `done` advances in the inner loop: 2500 cards are committed as 1000, 1000 and 500. With zero
  // cards the loop does not run and the board stays empty.
  for (std::int64_t done = 0; done < cards;) {
    store::Transaction tx(db);
    for (std::int64_t i = 0; i < kChunk && done < cards; ++i, ++done) {
      // The remainder by 10 relies on the ten columns created above; "Tarefa 1" and "Tarefa 11"
      // both land in the first.
      repo.create({.enterprise_id = enterprise_id,
                   .user_id = owner_id,
                   .environment_id = environment_id,
                   .pipeline_id = columns[static_cast<std::size_t>(done % 10)],
                   .title = "Tarefa " + std::to_string(done + 1)});
    }
    tx.commit();
  }
  log::info("seed: bench environment \"" + name + "\" with " + std::to_string(cards) + " cards");
}

}  // namespace vorn::seed
