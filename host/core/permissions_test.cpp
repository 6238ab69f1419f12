/*
 * Tests the permission table, the dispatcher built on it and the serial worker. Most dispatcher
 * tests use the default inline executors, so a reply has arrived by the time invoke returns and
 * can be checked on the next line. The executor test swaps in recording ones to see where each
 * task was sent, and the worker test uses a real thread.
 */
#include "core/permissions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/dispatcher.hpp"
#include "core/serial_worker.hpp"

namespace vorn {
namespace {

TEST(PermissionTable, BuiltinGrantsTheDefaultSetsToMainOnly) {
  const auto table = PermissionTable::builtin();
  // This is the sum of all family lists, so adding or removing a command in the table means
  // changing this number too.
  EXPECT_EQ(table.allowed_commands("main").size(), 129u);
  EXPECT_TRUE(table.allowed_commands("other").empty());
}

TEST(PermissionTable, DecidesByWindowAndCommand) {
  const auto table = PermissionTable::builtin();
  struct Case {
    const char* window;
    const char* command;
    bool allowed;
  };
  // The refused names include a trailing space, a missing `plugin:` prefix and an empty string,
  // which pins down that names are compared exactly.
  const Case cases[] = {
      {"main", "plugin:store|load", true},
      {"main", "plugin:log|log", true},
      {"main", "plugin:updater|download_and_install", true},
      {"main", "plugin:window|is_visible", true},
      {"main", "plugin:window|internal_toggle_maximize", true},
      {"main", "plugin:event|listen", true},
      // Window-changing commands belong to the host alone.
      {"main", "plugin:window|minimize", false},
      {"main", "plugin:window|hide", false},
      {"main", "plugin:window|show", false},
      {"main", "plugin:window|close", false},
      {"main", "plugin:window|set_focus", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|start_dragging", false},
      // Unknown families and near-miss names.
      {"main", "plugin:shell|execute", false},
      {"main", "plugin:fs|read_file", false},
      {"main", "plugin:store|load ", false},
      {"main", "store|load", false},
      {"main", "", false},
      // Right command, wrong window.
      {"settings", "plugin:store|load", false},
      {"", "plugin:log|log", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!table.refusal(c.window, c.command).has_value(), c.allowed)
        << c.window << " " << c.command;
  }
}

TEST(CommandDispatcher, RefusesBeforeReachingAHandler) {
  CommandDispatcher dispatcher(PermissionTable::builtin());
  int calls = 0;
  // This command has a handler but no grant, so a call that reached the handler would show up in
  // `calls`.
  dispatcher.add_sync("plugin:window|minimize", [&](const json&) -> Result<json> {
    ++calls;
    return json(nullptr);
  });
  dispatcher.add_sync("plugin:app|version", [&](const json&) -> Result<json> {
    ++calls;
    return json("1.0.2");
  });

  std::optional<Result<json>> reply;
  dispatcher.invoke("main", "plugin:window|minimize", json::object(),
                    [&](Result<json> r) { reply = std::move(r); });
  ASSERT_TRUE(reply && !reply->ok());
  EXPECT_EQ(reply->error(), "plugin:window|minimize not allowed on window main");

  dispatcher.invoke("other", "plugin:app|version", json::object(),
                    [&](Result<json> r) { reply = std::move(r); });
  EXPECT_FALSE(reply->ok());
  // Two refusals so far, one for the command and one for the window, and neither has run a
  // handler.
  EXPECT_EQ(calls, 0);

  dispatcher.invoke("main", "plugin:app|version", json::object(),
                    [&](Result<json> r) { reply = std::move(r); });
  ASSERT_TRUE(reply->ok());
  // The first star opens the optional and the second the Result inside it.
  EXPECT_EQ(**reply, "1.0.2");
}

TEST(CommandDispatcher, BadArgumentsAndMissingHandlersAreErrorReplies) {
  CommandDispatcher dispatcher(PermissionTable::builtin());
  dispatcher.add_sync("plugin:store|get", [](const json& args) -> Result<json> {
    // integer_arg throws for the string "seven"; the dispatcher catches that and adds the command
    // name to the message.
    return json(integer_arg(args, "rid"));
  });
  std::optional<Result<json>> reply;
  dispatcher.invoke("main", "plugin:store|get", json{{"rid", "seven"}},
                    [&](Result<json> r) { reply = std::move(r); });
  ASSERT_FALSE(reply->ok());
  EXPECT_EQ(reply->error(),
            "invalid arguments for plugin:store|get: argument `rid` must be an integer");

  // The table grants this command to `main` but nothing is registered for it, so the call passes
  // the permission check and fails at the handler lookup.
  dispatcher.invoke("main", "plugin:tray|new", json::object(),
                    [&](Result<json> r) { reply = std::move(r); });
  ASSERT_FALSE(reply->ok());
  EXPECT_EQ(reply->error(), "plugin:tray|new is not available in this host");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(CommandDispatcher, RunsEachHandlerOnItsExecutor) {
  std::vector<std::string> ran;
  // Makes an executor that notes its label and then runs the task at once, so `ran` lists the
  // executors in the order they were used.
  auto record = [&ran](const char* where) {
    return [&ran, where](Task task) {
      ran.push_back(where);
      task();
    };
  };
  CommandDispatcher dispatcher(PermissionTable::builtin(),
                               {record("worker"), record("long"), record("main")});
  auto unit = [](const json&) -> Result<json> { return json(nullptr); };
  // No thread is named here, which also checks that kWorker is the default.
  dispatcher.add_sync("plugin:store|get", unit);
  dispatcher.add_sync("plugin:updater|download", unit, RunOn::kLongRunning);
  dispatcher.add_sync("plugin:window|is_visible", unit, RunOn::kMain);
  for (const char* command :
       {"plugin:store|get", "plugin:updater|download", "plugin:window|is_visible"}) {
    dispatcher.invoke("main", command, json::object(), [](Result<json>) {});
  }
  // Refusals are answered at once, without a trip to any executor.
  dispatcher.invoke("main", "plugin:window|hide", json::object(), [](Result<json>) {});
  // Four calls but three entries: the refused `hide` call left no trace.
  EXPECT_EQ(ran, (std::vector<std::string>{"worker", "long", "main"}));
}

TEST(SerialWorker, RunsTasksInOrderOffTheCallingThread) {
  // The task results are declared outside the block below, so they outlive the worker that writes
  // to them.
  std::vector<int> order;
  std::thread::id caller = std::this_thread::get_id();
  bool off_thread = true;
  {
    SerialWorker worker;
    for (int i = 0; i < 100; ++i) {
      // `i` is captured by value because the loop has moved on by the time a task runs. The shared
      // results need no lock: one thread writes them, and the test reads them after that thread
      // has been joined.
      worker.post([&, i] {
        order.push_back(i);
        // Once false it stays false, so a single task on the calling thread is enough to fail the
        // test.
        off_thread = off_thread && std::this_thread::get_id() != caller;
      });
    }
  }  // drains and joins
  // The count shows that no queued task was lost when the worker was destroyed, and the sorted
  // check shows they ran in posting order.
  ASSERT_EQ(order.size(), 100u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_TRUE(off_thread);
}

}  // namespace
}  // namespace vorn
