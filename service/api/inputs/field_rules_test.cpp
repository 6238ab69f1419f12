// Field type names and the value checks, as tables.
#include "api/inputs/field_rules.hpp"

#include <gtest/gtest.h>

namespace vorn::api {
namespace {

// Each pair is a name as sent and the type it should give. An empty second text means the name is
// refused, as for "checkbox" and for the empty name itself.
TEST(FieldRules, TypeNamesAndTheirOlderSpellings) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text", "text"}, {" Number ", "number"},         {"Website", "link"},
      {"site", "link"}, {"datetime", "datetime-local"}, {"relatition", "relation"},
      {"file", "file"}, {"select", "select"},           {"checkbox", ""},
      {"", ""},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(canonical_field_type(name), type) << name;
}

// Each row goes through check_field_value, and a failure prints its type and text.
TEST(FieldRules, ValuesByType) {
  struct Case {
    const char* type;
    const char* text;
    ValueProblem problem;
  };
  const Case cases[] = {
      {"number", "42", ValueProblem::kNone},
      {"number", "-3.5", ValueProblem::kNone},
      {"number", "1,25", ValueProblem::kNone},
      {"number", "12abc", ValueProblem::kNumber},
      {"number", "1.2.3", ValueProblem::kNumber},
      {"date", "15/12/2026", ValueProblem::kNone},
      {"date", "2026-12-15", ValueProblem::kNone},
      {"date", "2026-12-15T10:30:00.000Z", ValueProblem::kNone},
      {"date", "29/02/2024", ValueProblem::kNone},
      {"date", "29/02/2026", ValueProblem::kDate},
      {"date", "12/13/2025", ValueProblem::kDate},
      {"date", "amanhã", ValueProblem::kDate},
      {"datetime-local", "15/12/2026 09:30:00", ValueProblem::kNone},
      {"datetime-local", "15/12/2026 09:30", ValueProblem::kNone},
      {"datetime-local", "2026-12-15 23:59:59", ValueProblem::kNone},
      {"datetime-local", "15/12/2026 24:00", ValueProblem::kDate},
      {"link", "https://vorn.app/ajuda", ValueProblem::kNone},
      {"link", "http://localhost:8787/x", ValueProblem::kNone},
      {"link", "vorn.app/precos?plano=1", ValueProblem::kNone},
      {"link", "mailto:contato@vorn.app", ValueProblem::kNone},
      {"link", "javascript:alert(1)", ValueProblem::kLink},
      {"link", "data:text/html,<b>x</b>", ValueProblem::kLink},
      {"link", "https://", ValueProblem::kLink},
      {"link", "um texto qualquer", ValueProblem::kLink},
      {"text", "qualquer coisa: <b>", ValueProblem::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_field_value(c.type, c.text), c.problem) << c.type << " " << c.text;
  // One character over the limit is refused even for "text", which has no other check.
  EXPECT_EQ(check_field_value("text", std::string(kMaxValueLength + 1, 'a')),
            ValueProblem::kTooLong);
}

// Case and outer spaces do not matter, but the whole word must match: "nulo" is a value, and so is
// "0".
TEST(FieldRules, ClearedValues) {
  for (const char* text : {"", "  ", "null", "NULL", " undefined "})
    EXPECT_TRUE(is_cleared_value(text)) << text;
  for (const char* text : {"0", "nulo", "-"}) EXPECT_FALSE(is_cleared_value(text)) << text;
}

}  // namespace
}  // namespace vorn::api
