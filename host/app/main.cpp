/*
 * Runs the application and decides what takes its place when it ends. main runs an Application in
 * an inner block and looks at the restart plan once that is destroyed. No plan ends the process, a
 * plan with an empty directory restarts the same program, and any other goes to start_installed,
 * which tries the new version and falls back to the previous one.
 */
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "core/config.hpp"
#include "updater/relaunch.hpp"

namespace {

// After an update the new version starts as a trial: this (previous) version waits until the
// new one's interface answered, and otherwise puts itself back and starts again.
int start_installed(const vorn::RestartPlan& plan, const std::vector<std::string>& arguments,
                    const vorn::AppPaths& paths) {
  namespace upd = vorn::updater;
  // The Application and its logger are gone by now, so the log file is opened anew.
  vorn::Logger logger(paths.log_file, vorn::LogLevel::kInfo);
  // Declared after logger and so destroyed before it: each return clears the pointer while the
  // logger still exists.
  struct Installed {
    explicit Installed(vorn::Logger* l) { vorn::install_host_logger(l); }
    ~Installed() { vorn::install_host_logger(nullptr); }
  } installed(&logger);
  std::string why;
  auto outcome = upd::run_trial({plan.program, arguments}, &why);
  if (outcome && *outcome == upd::TrialOutcome::kConfirmed) return 0;
  // When run_trial itself fails, the reason is in its error; otherwise it stays as run_trial left
  // it in why.
  if (!outcome) why = outcome.error();
  vorn::host_log(vorn::LogLevel::kError, "update " + plan.version + " failed: " + why +
                                             "; restoring the previous version");
  if (auto restored = upd::roll_back(plan.directory); !restored) {
    vorn::host_log(vorn::LogLevel::kError, "roll-back failed: " + restored.error());
    std::fprintf(stderr, "vorn: the update failed and the previous version could not be put "
                         "back: %s\n",
                 restored.error().c_str());
    return 1;
  }
  (void)upd::record_failed_update(plan.directory, plan.version);
  // relaunch replaces this process when it works, so the error is read without a check.
  const auto failed = upd::relaunch(plan.program, arguments);
  std::fprintf(stderr, "vorn: %s\n", failed.error().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Taken first, so that nothing started from here on inherits the report socket.
    auto trial = vorn::updater::TrialReport::from_environment();
    // Includes argv[0]. The same list goes to whatever starts next, so switches survive a restart.
    const std::vector<std::string> arguments(argv, argv + argc);
    vorn::PlatformOptions options;
    options.app_id = std::string(vorn::config::kAppId);
    options.product_name = std::string(vorn::config::kProductName);
    options.version = std::string(vorn::config::kVersion);
    options.scheme = std::string(vorn::config::kScheme);
    options.dev_server_origin = std::string(vorn::config::kDevServerOrigin);
    const auto paths = vorn::app_paths(vorn::config::kAppId, vorn::config::kProductName);
    options.data_dir = (paths.data_dir / "webview").string();
    options.cache_dir = (paths.cache_dir / "webview").string();
    // Test-only switch for end-to-end runs under WebKit's WebDriver; see host/README.md.
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    std::optional<vorn::RestartPlan> restart;
    int status = 0;
    {
      // app refers to the platform and is destroyed first. The block ends before any restart, so
      // queued commands are finished and stores saved before another process uses the same files.
      auto platform = vorn::make_platform(options);
      vorn::Application app(*platform, paths, std::move(trial));
      status = app.run();
      restart = app.restart_plan();
    }
    if (!restart) return status;
    if (!restart->directory.empty()) return start_installed(*restart, arguments, paths);
    const auto failed = vorn::updater::relaunch("/proc/self/exe", arguments);
    std::fprintf(stderr, "vorn: restart failed: %s\n", failed.error().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn: the application failed while running: %s\n", e.what());
    return 1;
  }
}
