/*
 * Runs the endpoint against a dispatcher with one registered command. endpoint() collects what is
 * posted in posted_, where the tests look for replies or for their absence. The last test checks
 * the origin comparison alone.
 */
#include "core/bridge_endpoint.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace {

class BridgeEndpointTest : public ::testing::Test {
 protected:
  // No executors are passed, and RepliesByCallId reads posted_ right after its calls, so commands
  // must answer before on_message returns.
  BridgeEndpointTest() : dispatcher_(PermissionTable::builtin()) {
    dispatcher_.add_sync("plugin:app|version",
                         [](const json&) -> Result<json> { return json("1.0.2"); });
  }
  BridgeEndpoint endpoint() {
    // Refers to dispatcher_ and posted_, so the endpoint must not outlive the fixture.
    return BridgeEndpoint(dispatcher_, "secret", [this](const json& m) { posted_.push_back(m); });
  }
  static std::string call(std::string_view cmd, std::string_view token = "secret") {
    return json({{"token", token}, {"id", 4}, {"cmd", cmd}, {"args", json::object()}}).dump();
  }
  CommandDispatcher dispatcher_;
  std::vector<json> posted_;
};

TEST_F(BridgeEndpointTest, RepliesByCallId) {
  auto bridge = endpoint();
  bridge.on_message("main", "app://localhost/environment/1", call("plugin:app|version"));
  // Passes the endpoint's own checks and is refused by the permission table, so an error reply is
  // still posted.
  bridge.on_message("main", "app://localhost/index.html", call("plugin:window|minimize"));
  ASSERT_EQ(posted_.size(), 2u);
  EXPECT_EQ(posted_[0], json({{"kind", "reply"}, {"id", 4}, {"ok", true}, {"value", "1.0.2"}}));
  EXPECT_EQ(posted_[1], json({{"kind", "reply"},
                              {"id", 4},
                              {"ok", false},
                              {"error", "plugin:window|minimize not allowed on window main"}}));
}

TEST_F(BridgeEndpointTest, IgnoresCallsFromOtherPagesOrWithoutTheToken) {
  auto bridge = endpoint();
  for (const char* url : {"https://example.com/", "http://127.0.0.1:8787/", "app://localhost.evil/",
                          "app://other/index.html", "file:///index.html", ""}) {
    bridge.on_message("main", url, call("plugin:app|version"));
  }
  // From here the page is the app's own: a wrong token, text that is not JSON, and a right token
  // without an id.
  bridge.on_message("main", "app://localhost/", call("plugin:app|version", "guess"));
  bridge.on_message("main", "app://localhost/", "not json");
  bridge.on_message("main", "app://localhost/", R"({"token":"secret","cmd":"plugin:app|version"})");
  EXPECT_TRUE(posted_.empty());
}

TEST(AppOrigin, MatchesOnlyTheAppSchemeAndHost) {
  EXPECT_TRUE(is_app_origin("app://localhost"));
  EXPECT_TRUE(is_app_origin("app://localhost/"));
  EXPECT_TRUE(is_app_origin("app://localhost/a/b?c#d"));
  EXPECT_FALSE(is_app_origin("app://localhost:8080/"));
  EXPECT_FALSE(is_app_origin("app://localhostx/"));
  EXPECT_FALSE(is_app_origin("http://localhost/"));
  EXPECT_TRUE(has_origin("http://localhost:5174/board", "http://localhost:5174"));
  // What follows the origin is "0/", so a longer port is not taken for the same one.
  EXPECT_FALSE(has_origin("http://localhost:51740/", "http://localhost:5174"));
  EXPECT_FALSE(has_origin("http://localhost:5174/", ""));
}

}  // namespace
}  // namespace vorn
