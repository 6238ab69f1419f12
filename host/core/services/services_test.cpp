/*
 * Drives service commands through a dispatcher with the built-in permission table and checks both
 * the replies and what reaches the host. The fixture registers the updater, process, notification
 * and shell commands against callbacks that record into vectors and a counter, so a test calls a
 * command and then reads those records. The fixture's updater is an error, while a separate test
 * builds a configured one to get as far as the argument and handle checks.
 */
#include "core/services/services.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vorn {
namespace {

class ServicesTest : public ::testing::Test {
 protected:
  // posted_ is constructed after events_, so the hub's callback may only touch it once the
  // constructor body has been reached.
  ServicesTest()
      : dispatcher_(PermissionTable::builtin()),
        events_([this](const json& m) { posted_.push_back(m); }) {
    // Given an Error instead of an updater, the updater commands answer with that message. Of the
    // returned callbacks only restart_target is kept.
    restart_target_ = register_updater_commands(
                          dispatcher_, updater::Error{"no update public key is configured"},
                          [this](const json& m) { posted_.push_back(m); }, resources_)
                          .restart_target;
    register_process_commands(
        dispatcher_, {[this](int code) { exits_.push_back(code); }, [this] { ++restarts_; }});
    // Calls `done` before returning, so the reply is there when call() looks for it. The title
    // `fail` selects the failure path.
    register_notification_commands(
        dispatcher_, [this](const std::string& title, const std::string& body,
                            std::function<void(Status)> done) {
          notified_.emplace_back(title, body);
          done(title == "fail" ? Status(Error{"notification failed: no service"}) : ok_status());
        });
    AppPaths paths{"/home/u/.local/share/com.vorn.desktop",
                   "/home/u/.local/share/com.vorn.desktop/logs", "/home/u/.cache/com.vorn.desktop",
                   "/home/u/.local/share/com.vorn.desktop/logs/Vorn.log"};
    register_shell_commands(dispatcher_, events_, resources_,
                            {[]() -> Result<json> {
                               return json{{"title", "VORN"}, {"visible", false}};
                             },
                             [] { return ok_status(); }},
                            {"2.50.6", paths});
  }

  // Expects the reply before invoke() returns: the callback writes to a local by reference, so a
  // later reply would write to a dead variable. The check is an EXPECT because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  Result<json> call(const std::string& command, const json& args = json::object()) {
    std::optional<Result<json>> reply;
    dispatcher_.invoke("main", command, args, [&](Result<json> r) { reply = std::move(r); });
    EXPECT_TRUE(reply.has_value()) << command;
    return reply ? *reply : Result<json>(Error{"no reply"});
  }

  CommandDispatcher dispatcher_;
  EventHub events_;
  ResourceRegistry resources_;
  RestartTarget restart_target_;
  std::vector<json> posted_;
  std::vector<int> exits_;
  int restarts_ = 0;
  std::vector<std::pair<std::string, std::string>> notified_;
};

TEST_F(ServicesTest, AnswersTable) {
  struct Case {
    const char* command;
    json args;
    json expected;
  };
  // An args entry of `{}` builds a null json, not an empty object, so those commands are called
  // with null arguments. The join row shows the normalising step: `a`, `b/../c` and `d.txt` first
  // make `a/b/../c/d.txt`, which becomes `a/c/d.txt`.
  const Case cases[] = {
      {"plugin:app|version", {}, "1.0.2"},
      {"plugin:app|name", {}, "Vorn"},
      {"plugin:app|identifier", {}, "com.vorn.desktop"},
      {"plugin:app|shell_version", {}, "2.50.6"},
      {"plugin:notification|is_permission_granted", {}, true},
      {"plugin:notification|request_permission", {}, "granted"},
      {"plugin:window|title", {}, "VORN"},
      {"plugin:window|is_visible", {}, false},
      {"plugin:window|is_resizable", {}, true},
      {"plugin:path|resolve_directory",
       {{"directory", "appLog"}},
       "/home/u/.local/share/com.vorn.desktop/logs"},
      {"plugin:path|resolve_directory",
       {{"directory", "appData"}, {"path", "vorn-app.json"}},
       "/home/u/.local/share/com.vorn.desktop/vorn-app.json"},
      {"plugin:path|join", {{"paths", {"a", "b/../c", "d.txt"}}}, "a/c/d.txt"},
      {"plugin:path|basename", {{"path", "/x/y/file.tar.gz"}, {"ext", ".gz"}}, "file.tar"},
      {"plugin:path|extname", {{"path", "/x/y/file.json"}}, "json"},
      {"plugin:path|dirname", {{"path", "/x/y/file.json"}}, "/x/y"},
      {"plugin:path|is_absolute", {{"path", "relative/p"}}, false},
  };
  for (const auto& c : cases) {
    auto reply = call(c.command, c.args);
    // error() throws on a success, but gtest evaluates the streamed message only when the
    // assertion fails.
    ASSERT_TRUE(reply.ok()) << c.command << ": " << reply.error();
    EXPECT_EQ(*reply, c.expected) << c.command;
  }
}

TEST_F(ServicesTest, UnconfiguredUpdaterAnswersWhyAndRestartsTheRunningProgram) {
  // The missing updater is reported before any argument is read, so download and install need no
  // ids here.
  for (const char* command : {"plugin:updater|check", "plugin:updater|download",
                              "plugin:updater|install", "plugin:updater|download_and_install"}) {
    auto reply = call(command, {{"headers", json::array()}});
    ASSERT_FALSE(reply.ok()) << command;
    EXPECT_EQ(reply.error(), "no update public key is configured");
  }
  // Nothing was installed, and an empty program means restarting the one that runs now.
  EXPECT_TRUE(restart_target_().program.empty());
}

// A configured updater whose endpoint nobody listens on: the commands' own checks answer first.
TEST(UpdaterCommandsTest, RefuseBadArgumentsAndUnknownHandles) {
  CommandDispatcher dispatcher(PermissionTable::builtin());
  ResourceRegistry resources;
  updater::UpdaterSettings settings;
  // The check row below expects `updates/linux-` in the error, so the placeholders must be filled
  // in before the request is made, and the test only passes with a Linux target.
  settings.endpoint =
      "http://127.0.0.1:9/api/desktop/updates/{{target}}-{{arch}}/{{current_version}}";
  settings.public_key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQjUwMzgwQUZEMzc2QjA5NgpSV1NXc0hiVHI0QUR0"
      "VzI2b3ZuUFBiUlpuZ1d0YkR5Mmc5RlkxKzZ4aGNBN2Q3ZGlPL0h1d2llKwo=";
  settings.current_version = "1.0.2";
  settings.layout = {"/opt/vorn", "vorn"};
  auto updater = updater::Updater::create(settings);
  ASSERT_TRUE(updater.ok()) << updater.error();
  auto commands = register_updater_commands(
      dispatcher, std::move(updater), [](const json&) {}, resources);

  struct Case {
    const char* command;
    json args;
    const char* error;  // a part of the expected error
  };
  // The header rows go from a plain string, to an entry without a value, to a name with a line
  // break, to an empty list that gets as far as the request. json::array is spelled out because
  // plain braces around a pair of strings would build a JSON object.
  const Case cases[] = {
      {"plugin:updater|check", {{"headers", "X-Vorn-Install-Id: x"}}, "headers must be a list"},
      {"plugin:updater|check", {{"headers", {{"X-Vorn-Install-Id"}}}}, "headers must be a list"},
      {"plugin:updater|check",
       {{"headers", json::array({json::array({"Bad\nName", "v"})})}},
       "invalid header name `Bad"},
      {"plugin:updater|check",
       {{"headers", json::array()}},
       "request to `http://127.0.0.1:9/api/desktop/updates/linux-"},  // nobody listens
      {"plugin:updater|download",
       {{"rid", 99}, {"onEvent", {{"__vornChannel", 1}}}},
       "unknown update"},
      {"plugin:updater|install", {{"updateRid", 99}, {"bytesRid", 98}}, "unknown download"},
      {"plugin:updater|install", {{"updateRid", 99}}, "missing argument `bytesRid`"},
  };
  for (const auto& c : cases) {
    std::optional<Result<json>> reply;
    dispatcher.invoke("main", c.command, c.args, [&](Result<json> r) { reply = std::move(r); });
    ASSERT_TRUE(reply.has_value()) << c.command;
    ASSERT_FALSE(reply->ok()) << c.command << " " << c.args.dump();
    // Only a part is compared, since the full text can also hold the architecture and the network
    // failure.
    EXPECT_NE(reply->error().find(c.error), std::string::npos)
        << c.command << ": " << reply->error();
  }
  // The refused installs must not have recorded an installed version.
  EXPECT_TRUE(commands.restart_target().program.empty());
}

// Covers both argument shapes: title and body at the top level, and nested under `options`.
TEST_F(ServicesTest, NotificationsReachTheDesktopAndReportFailures) {
  EXPECT_TRUE(
      call("plugin:notification|notify", {{"title", "Nova mensagem"}, {"body", "Oi"}}).ok());
  EXPECT_TRUE(call("plugin:notification|show", {{"options", {{"title", "Lembrete"}}}}).ok());
  auto failed = call("plugin:notification|notify", {{"title", "fail"}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "notification failed: no service");
  // Without a title the command fails before it reaches the desktop callback, so the list below
  // has three entries, not four.
  EXPECT_FALSE(call("plugin:notification|notify", {{"body", "no title"}}).ok());
  EXPECT_EQ(notified_, (std::vector<std::pair<std::string, std::string>>{
                           {"Nova mensagem", "Oi"}, {"Lembrete", ""}, {"fail", ""}}));
}

TEST_F(ServicesTest, ProcessCommandsReachTheHost) {
  EXPECT_TRUE(call("plugin:process|exit", {{"code", 3}}).ok());
  EXPECT_TRUE(call("plugin:process|exit").ok());
  EXPECT_TRUE(call("plugin:process|restart").ok());
  // The second exit call had no `code`, which gives 0.
  EXPECT_EQ(exits_, (std::vector<int>{3, 0}));
  EXPECT_EQ(restarts_, 1);
}

TEST_F(ServicesTest, EventsReachOnlyTheirListeners) {
  // Two ids are in play: 21 is the page's callback, to which the event is posted, while the
  // returned id names the subscription and is what unlisten takes.
  auto id = call("plugin:event|listen", {{"event", "store://change"}, {"handler", 21}});
  ASSERT_TRUE(id.ok());
  call("plugin:event|listen", {{"event", "window://focus"}, {"handler", 22}});
  call("plugin:event|emit", {{"event", "store://change"}, {"payload", {{"key", "install_id"}}}});
  // One message, although two listeners exist, because the second one listens to another event.
  // This is an ASSERT since posted_[0] is read next.
  ASSERT_EQ(posted_.size(), 1u);
  EXPECT_EQ(
      posted_[0],
      json({{"kind", "callback"},
            {"id", 21},
            {"payload",
             {{"event", "store://change"}, {"id", *id}, {"payload", {{"key", "install_id"}}}}}}));
  call("plugin:event|unlisten", {{"event", "store://change"}, {"eventId", *id}});
  // Emits straight through the hub; the count stays at 1 because the only listener for this event
  // is gone.
  events_.emit("store://change", json::object());
  EXPECT_EQ(posted_.size(), 1u);
}

}  // namespace
}  // namespace vorn
