/*
 * Exercises the render node scan and the environment defaults without touching the machine's real
 * devices or environment. A temporary directory of ordinary files takes the place of /dev/dri,
 * which suffices because the scan looks only at entry names. The defaults are applied through
 * lambdas over a map, so the test process's own variables stay unchanged.
 */
#include "core/engine_environment.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace vorn {
namespace {

namespace fs = std::filesystem;

class EngineEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running in parallel out of each other's directory.
    dri_ = fs::temp_directory_path() /
           ("vorn-dri-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dri_);
    fs::create_directories(dri_);
  }
  void TearDown() override { fs::remove_all(dri_); }
  // The temporary stream closes at the end of the statement, so the file exists before the scan.
  void node(const std::string& name) { std::ofstream(dri_ / name).put('\0'); }

  fs::path dri_;
};

TEST_F(EngineEnvironmentTest, RenderNodeIsTheLowestNumberedOne) {
  struct Case {
    std::vector<std::string> nodes;
    std::string expected;  // empty: none
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"card0", "card1", "by-path"}, ""},
      {{"card0", "renderD128"}, "renderD128"},
      // Numeric order, not the directory's or the names' order.
      {{"renderD129", "renderD1000", "renderD128"}, "renderD128"},
      {{"renderD", "renderDx", "renderD12a", "renderD130"}, "renderD130"},
  };
  for (const auto& c : cases) {
    // Without a fresh directory, renderD128 from an earlier case would beat the renderD130
    // expected last.
    fs::remove_all(dri_);
    fs::create_directories(dri_);
    for (const auto& name : c.nodes) node(name);
    const auto found = first_render_node(dri_);
    if (c.expected.empty()) {
      // The streamed message is evaluated only on failure, when `found` does hold a path.
      EXPECT_FALSE(found.has_value()) << found->string();
    } else {
      ASSERT_TRUE(found.has_value()) << c.expected;
      EXPECT_EQ(*found, dri_ / c.expected);
    }
  }
}

TEST_F(EngineEnvironmentTest, MissingDeviceDirectoryHasNoRenderNode) {
  // The scan passes an error_code, so a directory that can't be opened yields no entries instead
  // of throwing.
  EXPECT_FALSE(first_render_node(dri_ / "absent").has_value());
}

TEST_F(EngineEnvironmentTest, EngineIsToldTheMachinesRenderNodeOrTheConventionalOne) {
  const auto device_of = [](const std::vector<EnvironmentDefault>& defaults) {
    for (const auto& d : defaults) {
      if (d.name == "WEBKIT_WEB_RENDER_DEVICE_FILE") return d.value;
    }
    return std::string();
  };
  EXPECT_EQ(device_of(engine_environment(dri_)), (dri_ / "renderD128").string());
  node("renderD129");
  EXPECT_EQ(device_of(engine_environment(dri_)), (dri_ / "renderD129").string());
}

TEST(ApplyEnvironmentDefaults, SetsOnlyWhatTheUserLeftUnset) {
  std::map<std::string, std::string> environment = {{"GDK_GL", ""}, {"KEEP", "mine"}};
  // Like getenv, answers null only for an absent name; GDK_GL, present but empty, therefore counts
  // as set.
  const auto get = [&](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  };
  const auto set = [&](const char* name, const char* value) { environment[name] = value; };
  const auto applied = apply_environment_defaults(
      {{"GDK_GL", "disable"}, {"KEEP", "theirs"}, {"NEW", "1"}}, get, set);
  EXPECT_EQ(applied, std::vector<std::string>{"NEW"});
  // An empty value is a choice too: GDK reads it as "no flags".
  EXPECT_EQ(environment["GDK_GL"], "");
  EXPECT_EQ(environment["KEEP"], "mine");
  EXPECT_EQ(environment["NEW"], "1");
}

}  // namespace
}  // namespace vorn
