/*
 * Holds the face_text writers, which put JSON text straight into a string, to the exact bytes
 * nlohmann::json gives for the same value. Each test writes a value through face_text and builds
 * the same value as a json tree, mostly with the builders of work_json, then compares the two
 * texts. A member added, renamed or removed in those card or column records therefore has to
 * change in the direct writer too, or the comparison fails.
 */
#include "api/work/face_text.hpp"

#include <gtest/gtest.h>

#include "api/work/work_json.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Compact output (-1) with non-ASCII left as it is (false). The replace handler turns broken UTF-8
// into U+FFFD; the default handler would throw on the malformed samples below.
std::string dumped(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(FaceText, StringsAreEscapedAsTheLibraryEscapesThem) {
  // The nul sample passes its length, 12, because a std::string built from the bare literal would
  // stop at the \0 after four characters.
  const std::string texts[] = {
      "", "Tarefa 1", "quote \" and backslash \\ and slash /",
      std::string("controls \b\f\n\r\t \x01\x1f\x7f end"), std::string("nul \0 inside", 12),
      "Média prioridade — acentuação ✓ 🚀", "broken \xC3 UTF-8 \xFF",
      // Forms a strict reader refuses: overlong, surrogate, past
      // U+10FFFF, cut short at the end; and the edges it accepts.
      "overlong \xC0\x80 and \xE0\x80\x80", "surrogate \xED\xA0\x80", "too high \xF4\x90\x80\x80",
      "cut \xE2\x82", "\xF0\x9F\x9A", "edges \x7F \xEF\xBF\xBF \xF4\x8F\xBF\xBF \xED\x9F\xBF",
      "<script>alert(1)</script>"};
  for (const auto& text : texts) {
    std::string out;
    face_text::string(out, text);
    EXPECT_EQ(out, dumped(json(text))) << text;
  }
}

TEST(FaceText, NumbersAreWrittenAsTheLibraryWritesThem) {
  // The minimum has no positive counterpart in 64 bits, so a writer that negates before printing
  // digits would overflow on it.
  for (const std::int64_t n :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{42},
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    std::string out;
    face_text::number(out, n);
    EXPECT_EQ(out, dumped(json(n)));
  }
  // The library keeps the sign of -0.0, writes a whole double with a fraction ("1024.0") and turns
  // infinity and NaN into null. 2560512.0000000005 is the next double above 2560512, so a writer
  // that rounds to fewer digits loses it.
  for (const double d :
       {0.0, -0.0, 1024.0, 1536.25, -512.5, 1e-7, 3.0e21, 0.1, 2560512.0000000005,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    std::string out;
    face_text::real(out, d);
    EXPECT_EQ(out, dumped(json(d)));
  }
}

// Leaves the optional fields unset, so the records show null for them; the richer card in the
// placement test starts from this one.
store::Card plain_card() {
  store::Card c;
  c.id = 7;
  c.uuid = "84a630f5-28c5-49a2-a584-c6645fb47e42";
  c.enterprise_id = 1;
  c.title = "Tarefa 1";
  c.sort = 0;
  c.created_at = 1'765'800'000;
  c.updated_at = 1'765'800'100;
  c.status_changed_at = 1'765'800'050;
  return c;
}

// Every field a face shows, set and unset: the text is the tree's dump, byte for byte.
TEST(FaceText, PlacementItemsMatchTheRecordsOfTheCardFace) {
  store::Input select{.id = 3,
                      .enterprise_id = 1,
                      .environment_id = 2,
                      .name = "Fase",
                      .type = "select",
                      .sort = 1.5};
  select.option_selects = {{.id = 9, .input_card_id = 3, .content = "Início", .color = "#f00"}};
  // Hidden, so the definition nested in the value has "hide" as 1, where the select field gives 0.
  const store::Input text_field{.id = 4,
                                .enterprise_id = 1,
                                .environment_id = 2,
                                .name = "Cliente",
                                .type = "text",
                                .sort = 2,
                                .hide = true};
  const std::vector<store::Input> inputs = {select, text_field};

  store::CardDetails empty;
  store::CardDetails full;
  // Bruno has no photo, which makes both photo members null. Neither user has a colour, so it
  // comes from the initial: "A" gives #3B82F6 and "B" gives #10B981.
  full.responsables = {{.id = 11,
                        .card_id = 7,
                        .user = {.id = 5,
                                 .name = "Ana Souza",
                                 .email = "ana@example.com",
                                 .profile_photo_path = "p/a.png"}},
                       {.id = 12, .card_id = 7, .user = {.id = 6, .name = "Bruno"}}};
  full.labels = {
      {.id = 21,
       .card_id = 7,
       .label = {.id = 8, .environment_id = 2, .name = "Urgente", .color = "#c00", .sort = 3}}};
  // Covers a select value, a text value with quotes to escape, and a value whose field 99 is not
  // in inputs. The last is dropped, so the face lists two values.
  full.inputs = {
      {.id = 31,
       .card_id = 7,
       .input_card_id = 3,
       .option_select =
           store::OptionSelect{.id = 9, .input_card_id = 3, .content = "Início", .color = "#f00"}},
      {.id = 32, .card_id = 7, .input_card_id = 4, .content = "ACME \"Ltda\""},
      {.id = 33, .card_id = 7, .input_card_id = 99, .content = "of a field now gone"}};
  full.subtasks_pending = 2;
  full.checklist_pending = 1;
  // With one of four pending, the checklist summary must read done 3, total 4.
  full.checklist_total = 4;
  full.notes_count = 3;
  full.comments_count = 5;

  store::Card rich = plain_card();
  rich.title = "Revisar contrato — cláusula \"4\"\n";
  rich.description = "Detalhes\tcom tab";
  rich.user_id = 5;
  rich.pipeline_id = 17;
  rich.parent_card_id = 3;
  rich.parent_uuid = "parent-uuid";
  rich.checklist = true;
  rich.is_private = true;
  rich.priority = "Média";
  rich.date = "2026-12-20";
  rich.due_date = "2026-12-24 18:00:00";
  rich.date_conclusion = "2026-12-21 10:00:00";
  rich.progress = "50";
  rich.sort = 1536.25;
  // Contact fields and the body are the detail's: the face leaves them out.
  rich.email = "x@example.com";
  rich.content = "[{\"type\":\"p\"}]";

  const store::CardPivot pivot{.id = 151,
                               .card_id = 7,
                               .environment_id = 2,
                               .pipeline_id = 17,
                               .default_environment = 2,
                               .sort_card = 20480.5};
  // Crosses both cards with both sets of details, so unset card fields meet filled lists and the
  // reverse.
  const std::pair<store::Card, store::CardDetails> cases[] = {
      {plain_card(), empty}, {rich, full}, {plain_card(), full}, {rich, empty}};
  for (const auto& [card, face] : cases) {
    std::string out;
    face_text::placement_item(out, pivot, card, face, inputs);
    EXPECT_EQ(out, dumped(card_pivot_json(pivot, card_face_json(card, face, inputs))));
  }
}

// A column of the snapshot is the column record with its count and first page added.
TEST(FaceText, ColumnItemsMatchTheColumnRecordWithItsPage) {
  const store::Pipeline plain{.id = 17,
                              .enterprise_id = 1,
                              .environment_id = 2,
                              .name = "A fazer",
                              .color = "#3b82f6",
                              .sort = 1024,
                              .created_at = 1'765'800'000,
                              .updated_at = 1'765'800'100};
  store::Pipeline rich = plain;
  rich.name = "Revisão \"final\" ✓";
  rich.color = "";
  rich.photo = "🚀";
  rich.sort = 1536.25;
  rich.hide = true;
  rich.only_responsable_card = true;
  rich.column_order = "[3,1,2]";
  // This column_order does not parse as JSON, so the record must show null, while the rich
  // column's "[3,1,2]" comes out as an array.
  store::Pipeline odd = plain;
  odd.column_order = "not a list";
  // Has to stay compact with its keys in sorted order: the writer passes this text through
  // untouched, while the expected side parses and dumps it again.
  const std::string page = R"({"current_page":1,"data":[],"total":0})";
  for (const auto& column : {plain, rich, odd}) {
    json merged = pipeline_json(column);
    merged["total_cards"] = 42;
    merged["cards"] = json::parse(page);
    std::string out;
    face_text::column_item(out, column, 42, [&](std::string& text) { text += page; });
    EXPECT_EQ(out, dumped(merged)) << column.name;
  }
}

// A json object keeps its keys sorted, so added members must be merged into place, not appended.
// The cases add nothing, add keys between existing ones, add keys at both ends in unsorted order,
// and replace a key that base already has.
TEST(FaceText, ObjectsWithAddedMembersKeepTheSortedOrder) {
  const json base = {{"id", 1}, {"name", "Coluna"}, {"sort", 2.0}, {"hide", 0}};
  const std::vector<std::pair<std::string, std::string>> extras[] = {
      {},
      {{"cards", "[1,2]"}, {"total_cards", "2"}},
      {{"zzz", "true"}, {"aaa", "null"}},
      {{"name", "\"replaced\""}}};
  for (const auto& extra : extras) {
    json merged = base;
    for (const auto& [k, v] : extra) merged[k] = json::parse(v);
    std::string out;
    face_text::object_with(out, base, extra);
    EXPECT_EQ(out, dumped(merged));
  }
}

}  // namespace
}  // namespace vorn::api
