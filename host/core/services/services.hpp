// The native services the page can call, each registering its commands with the dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/dispatcher.hpp"
#include "core/log.hpp"
#include "core/page_port.hpp"
#include "core/paths.hpp"
#include "core/store.hpp"
#include "updater/updater.hpp"

namespace vorn {

// Resource ids are shared by every service that hands out handles; "plugin:resources|close"
// finds the owner through here.
class ResourceRegistry {
 public:
  std::int64_t next_id() { return next_.fetch_add(1); }
  void add_closer(std::int64_t rid, std::function<void()> closer);
  bool close(std::int64_t rid);

 private:
  std::atomic<std::int64_t> next_{1};
  std::mutex mutex_;
  std::map<std::int64_t, std::function<void()>> closers_;
};

// What a restart runs. After an install: the installed program (the running image then lives in
// the kept previous directory), started as a trial of `version`, which is rolled back in
// `directory` when it does not confirm. Otherwise an empty program: this program again.
struct RestartPlan {
  std::filesystem::path program;
  std::filesystem::path directory;
  std::string version;
};
using RestartTarget = std::function<RestartPlan()>;

// The updater's commands and the handles they give out.
struct UpdaterCommands {
  RestartTarget restart_target;
  // Stops a check or download in flight and forgets every handle: the host is quitting.
  std::function<void()> cancel;
};

// `updater` is the configured updater or why there is none (no key); the commands answer with
// that reason. Download progress goes to the page through `post`.
UpdaterCommands register_updater_commands(CommandDispatcher& dispatcher,
                                          updater::Result<updater::Updater> updater, PagePost post,
                                          ResourceRegistry& resources);
void register_store_commands(CommandDispatcher& dispatcher, StoreService& stores,
                             ResourceRegistry& resources);

struct ProcessControl {
  std::function<void(int code)> exit;
  std::function<void()> restart;
};
void register_process_commands(CommandDispatcher& dispatcher, ProcessControl control);

using Notify = std::function<void(const std::string& title, const std::string& body,
                                  std::function<void(Status)> done)>;
void register_notification_commands(CommandDispatcher& dispatcher, Notify notify);

void register_log_commands(CommandDispatcher& dispatcher, Logger& logger);

// The window's own answers, taken on the UI thread. `state` is the window's current state as
// JSON (`title`, `visible`, `focused`, `maximized`, `minimized`, `fullscreen`, `innerSize`,
// `outerSize`, `position`, `scaleFactor`, `theme`).
struct WindowQueries {
  std::function<Result<json>()> state;
  std::function<Status()> toggle_maximize;
};
struct ShellInfo {
  std::string engine_version;
  AppPaths paths;
};
// The shell's own families: app, event, path, resources, window queries, web view.
void register_shell_commands(CommandDispatcher& dispatcher, EventHub& events,
                             ResourceRegistry& resources, WindowQueries window, ShellInfo info);

}  // namespace vorn
