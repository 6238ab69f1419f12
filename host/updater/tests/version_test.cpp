/*
 * Checks version parsing and ordering against a tab-separated table, plus one comparison of very
 * large numbers. The order of the table is itself the expectation: an accepted row not marked "="
 * must rank above every accepted row before it.
 */
#include "version.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace vorn::updater {
namespace {

// testdata/version-grammar.tsv, shared with the service's tests: one grammar for both sides.
struct GrammarCase {
  std::string kind;  // "ok", "=", "bad"
  std::string text;
};

std::vector<GrammarCase> grammar_cases() {
  std::ifstream in(std::string(VORN_TESTDATA_DIR) + "/version-grammar.tsv");
  std::vector<GrammarCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first tab; a line without one is skipped.
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

TEST(VersionGrammar, FollowsTheSharedTable) {
  const auto cases = grammar_cases();
  // A file that cannot be opened yields no rows, and the loop would then pass without testing
  // anything.
  ASSERT_GT(cases.size(), 40u);
  std::vector<Version> ascending;  // each accepted line, in the table's order
  for (const auto& c : cases) {
    auto parsed = parse_version(c.text);
    if (c.kind == "bad") {
      EXPECT_FALSE(parsed) << '"' << c.text << '"';
      if (!parsed) EXPECT_EQ(parsed.error(), "invalid version `" + c.text + "`");
      continue;
    }
    ASSERT_TRUE(parsed) << '"' << c.text << "\": " << parsed.error();
    // Build metadata is kept for display.
    EXPECT_EQ(parsed->to_string(), c.text);
    if (!ascending.empty()) {
      if (c.kind == "=") {
        // An "=" row is compared only with the accepted row just before it.
        EXPECT_EQ(*parsed, ascending.back()) << c.text;
      } else {
        for (const auto& lower : ascending) {
          EXPECT_LT(lower, *parsed) << lower.to_string() << " < " << c.text;
          EXPECT_GT(*parsed, lower) << c.text << " > " << lower.to_string();
        }
      }
    }
    ascending.push_back(*parsed);
  }
}

TEST(VersionOrder, ComparesNumericPreReleasesPastSixtyFourBits) {
  // Both numbers exceed 18446744073709551615, the largest 64-bit value, and plain text order would
  // put the "9" after the "1".
  EXPECT_LT(parse_version("1.0.0-99999999999999999999").value(),
            parse_version("1.0.0-100000000000000000000").value());
}

}  // namespace
}  // namespace vorn::updater
