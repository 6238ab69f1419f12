/*
 * Tests line formatting, the level filter, the size cap and the page's log command against a real
 * file in a temporary directory. The clock is fixed at kWhen, so whole lines can be compared as
 * literal text. Each test starts with no directory; the logger creates `logs` on its first
 * accepted write.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/dispatcher.hpp"
#include "core/services/services.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 31 January 2026, 13:05:09 UTC.
const system_clock::time_point kWhen = sys_days{year{2026} / January / 31} + 13h + 5min + 9s;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("vorn-log-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns an empty string when the file was never created.
  std::string content() {
    std::ifstream in(dir_ / "logs/Vorn.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Logger logger() {
    // Logger holds a mutex and cannot be copied or moved, so it has to be built directly in the
    // return statement.
    return Logger(dir_ / "logs/Vorn.log", LogLevel::kInfo, [] { return kWhen; });
  }
  fs::path dir_;
};

TEST_F(LogTest, FormatsLinesInUtc) {
  EXPECT_EQ(format_log_line(kWhen, "webview:f@app://localhost/a.js:1:2", LogLevel::kInfo, "hi"),
            "[2026-01-31][13:05:09][webview:f@app://localhost/a.js:1:2][INFO] hi\n");
  // Independent of the process's time zone.
  setenv("TZ", "America/Sao_Paulo", 1);
  // The C library rereads TZ here; without this call the new zone might not be in force for the
  // check.
  tzset();
  EXPECT_EQ(format_log_line(kWhen, "vorn", LogLevel::kError, "x"),
            "[2026-01-31][13:05:09][vorn][ERROR] x\n");
  // Drops the override so that later tests in this process do not run under it.
  unsetenv("TZ");
  tzset();
}

// All five levels are written and the three from kInfo upwards remain, in the order they were
// written.
TEST_F(LogTest, DropsRecordsBelowInfo) {
  auto log = logger();
  log.write(LogLevel::kTrace, "webview", "trace line");
  log.write(LogLevel::kDebug, "webview", "debug line");
  log.write(LogLevel::kInfo, "webview", "info line");
  log.write(LogLevel::kWarn, "webview", "warn line");
  log.write(LogLevel::kError, "webview", "error line");
  EXPECT_EQ(content(),
            "[2026-01-31][13:05:09][webview][INFO] info line\n"
            "[2026-01-31][13:05:09][webview][WARN] warn line\n"
            "[2026-01-31][13:05:09][webview][ERROR] error line\n");
}

TEST_F(LogTest, StartsAFreshFileRatherThanPassTheLimit) {
  auto log = logger();
  const std::string message(100, 'x');
  const auto line_size = format_log_line(kWhen, "vorn", LogLevel::kInfo, message).size();
  // A line here is 136 bytes: 35 of prefix, 100 of message and the newline. 40,000 / 136 gives 294
  // whole lines, or 39,984 bytes, so the loop fills the file without triggering a restart.
  const auto fit = Logger::kMaxFileBytes / line_size;
  for (std::size_t i = 0; i < fit; ++i) log.write(LogLevel::kInfo, "vorn", message);
  EXPECT_EQ(fs::file_size(dir_ / "logs/Vorn.log"), fit * line_size);
  // These 57 bytes would bring the file to 40,041, past the cap, so the old content is removed
  // first.
  log.write(LogLevel::kInfo, "vorn", "first of the new file");
  EXPECT_EQ(content(), "[2026-01-31][13:05:09][vorn][INFO] first of the new file\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(dir_ / "logs")) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(LogTest, InterfaceRecordsThroughTheCommand) {
  auto log = logger();
  CommandDispatcher dispatcher(PermissionTable::builtin());
  register_log_commands(dispatcher, log);
  struct Case {
    json args;
    bool ok;
  };
  // The cases separate a refused call from a dropped record: level 2 is answered with success but
  // leaves no line, while level 9 and a missing level are error replies. An empty location gives
  // the plain target `webview`, with no colon after it.
  const Case cases[] = {
      {{{"level", 3},
        {"message", "[installId] ok"},
        {"location", "getInstallId@app://localhost/assets/i.js:1:9"}},
       true},
      {{{"level", 5}, {"message", "boom"}, {"location", ""}}, true},
      {{{"level", 2}, {"message", "debug is dropped"}}, true},
      {{{"level", 9}, {"message", "bad level"}}, false},
      {{{"message", "no level"}}, false},
  };
  for (const auto& c : cases) {
    std::optional<Result<json>> reply;
    // The default executors run the handler inside invoke, so `reply` is already set when it is
    // read below.
    dispatcher.invoke("main", "plugin:log|log", c.args,
                      [&](Result<json> r) { reply = std::move(r); });
    EXPECT_EQ(reply->ok(), c.ok) << c.args.dump();
  }
  EXPECT_EQ(content(),
            "[2026-01-31][13:05:09][webview:getInstallId@app://localhost/assets/i.js:1:9][INFO] "
            "[installId] ok\n"
            "[2026-01-31][13:05:09][webview][ERROR] boom\n");
}

}  // namespace
}  // namespace vorn
