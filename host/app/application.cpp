/*
 * Connects one main window to the native services. The constructor registers the commands with the
 * dispatcher and then builds the bridge; on_ready opens the window with a script carrying the
 * bridge's token, and serve supplies its files. Page calls pass from on_page_message through the
 * bridge to the dispatcher, while replies and events leave through post. The first accepted call
 * also settles a trial start after an update. The destructor stops things in a fixed order.
 */
#include "app/application.hpp"

#include <sys/random.h>

#include <array>
#include <cstdio>

#include "core/bridge_script.hpp"
#include "core/config.hpp"

namespace vorn {

// Writes 16 bytes from the kernel as 32 lowercase hex digits. A failed or short read throws, so no
// partly filled token is returned.
std::string random_token() {
  std::array<unsigned char, 16> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("no system randomness for the bridge token");
  }
  std::string token;
  for (unsigned char b : bytes) {
    // Two digits and the terminating null; the 02 keeps leading zeros, so byte 10 gives "0a".
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

json window_state_json(const WindowState& s) {
  return {{"title", s.title},
          {"visible", s.visible},
          {"focused", s.focused},
          {"maximized", s.maximized},
          {"minimized", s.minimized},
          {"fullscreen", s.fullscreen},
          {"innerSize", {{"width", s.inner_width}, {"height", s.inner_height}}},
          {"outerSize", {{"width", s.outer_width}, {"height", s.outer_height}}},
          {"position", {{"x", s.x}, {"y", s.y}}},
          {"scaleFactor", s.scale_factor},
          {"theme", s.dark_theme ? "dark" : "light"}};
}

// The updater as configured at build time, for the installation this program runs from.
updater::Result<updater::Updater> make_updater() {
  auto layout = updater::running_layout();
  // The failure travels on as a value: the constructor hands the whole result to
  // register_updater_commands instead of stopping here.
  if (!layout) return updater::Error{layout.error()};
  updater::UpdaterSettings settings;
  settings.endpoint = std::string(config::kUpdateEndpoint);
  settings.public_key = std::string(config::kUpdatePublicKey);
  settings.current_version = std::string(config::kVersion);
  settings.layout = std::move(*layout);
  settings.user_agent = std::string(config::kProductName) + "/" + std::string(config::kVersion);
  return updater::Updater::create(std::move(settings));
}

// The callbacks capture `this`, so the object must outlive whatever holds them. Members are
// initialised in the header's order, which puts both workers before the dispatcher that posts to
// them.
Application::Application(Platform& platform, AppPaths paths,
                         std::optional<updater::TrialReport> trial)
    : platform_(platform),
      paths_(std::move(paths)),
      logger_(paths_.log_file, LogLevel::kInfo),
      worker_(std::make_unique<SerialWorker>()),
      long_running_(std::make_unique<SerialWorker>()),
      assets_(builtin_assets()),
      dispatcher_(PermissionTable::builtin(),
                  Executors{[this](Task task) { worker_->post(std::move(task)); },
                            [this](Task task) { long_running_->post(std::move(task)); },
                            [this](Task task) { platform_.run_on_main(std::move(task)); }}),
      trial_(std::move(trial)),
      events_([this](const json& message) { post(message); }) {
  // Keeps a plain pointer to logger_, so the destructor has to clear it before that member goes
  // away.
  install_host_logger(&logger_);

  // Native services, in registration order: updater, store, process, notification, log.
  auto updater_commands = register_updater_commands(
      dispatcher_, make_updater(), [this](const json& message) { post(message); }, resources_);
  cancel_updates_ = updater_commands.cancel;
  stores_ = std::make_unique<StoreService>(
      paths_.data_dir, [this] { return resources_.next_id(); },
      [this](std::chrono::milliseconds delay, std::function<void()> task) {
        platform_.run_on_main(std::move(task), delay);
      },
      [this](std::int64_t rid, const std::string& key, const json& value, bool exists) {
        events_.emit("store://change",
                     {{"resourceId", rid}, {"key", key}, {"value", value}, {"exists", exists}});
      });
  register_store_commands(dispatcher_, *stores_, resources_);
  register_process_commands(
      dispatcher_, {[this](int code) { platform_.quit(code); },
                    [this, restart_target = updater_commands.restart_target] {
                      // Only notes what to start; main reads the plan after run() and restarts
                      // once this object is destroyed. restart_target is copied because
                      // updater_commands ends with the constructor.
                      restart_plan_ = restart_target();
                      platform_.quit(0);
                    }});
  register_notification_commands(
      dispatcher_,
      [this](const std::string& title, const std::string& body, std::function<void(Status)> done) {
        platform_.notify(title, body, std::move(done));
      });
  register_log_commands(dispatcher_, logger_);
  register_shell_commands(dispatcher_, events_, resources_,
                          {[this]() -> Result<json> {
                             auto state = platform_.window_state(config::kMainWindow.label);
                             if (!state) return Error{state.error()};
                             return window_state_json(*state);
                           },
                           [this] { return platform_.toggle_maximize(config::kMainWindow.label); }},
                          {platform_.engine_version(), paths_});

  // Built last, when the commands are registered. on_ready passes the same token to the page.
  bridge_ = std::make_unique<BridgeEndpoint>(dispatcher_, random_token(),
                                             [this](const json& message) { post(message); });
}

Application::~Application() {
  // Quitting does not wait for the network: a check or download in flight stops now.
  cancel_updates_();
  // Long tasks that have not begun are dropped, unlike the commands queued on worker_.
  long_running_->discard_pending();
  // Both workers end before stores_, because store commands were registered with a reference to
  // that service and a queued one could still use it.
  worker_.reset();  // finishes queued commands
  long_running_.reset();
  stores_.reset();  // saves pending store changes
  install_host_logger(nullptr);
}

int Application::run() {
  host_log(LogLevel::kInfo,
           std::string(config::kProductName) + " " + std::string(config::kVersion) + " starting");
  return platform_.run(*this);
}

// Bridge replies, updater messages and events all leave through here, and only for the main
// window.
void Application::post(const json& message) {
  // ASCII-only JSON is also valid JavaScript source; bad UTF-8 is replaced, never thrown.
  platform_.post_to_page(
      config::kMainWindow.label,
      page_delivery_script(message.dump(-1, ' ', true, json::error_handler_t::replace)));
}

void Application::on_ready() {
  const auto& main = config::kMainWindow;
  WindowSpec spec{std::string(main.label),
                  std::string(main.title),
                  main.width,
                  main.height,
                  std::string(main.background),
                  config::kDevServerOrigin.empty()
                      ? std::string(config::kEntryUrl)
                      : std::string(config::kDevServerOrigin) + "/index.html",
                  {}};
  // The window icon is the interface's own logo, when the build has one.
  for (const char* path : {"/logo.svg", "/favicon-32x32.png"}) {
    // This uses find because lookup would fall back to /index.html and hand over a page as the
    // icon. An entry that does not decompress gives way to the next path; if none works, the icon
    // stays empty.
    if (const AssetEntry* icon = assets_.find(path)) {
      if (auto bytes = AssetTable::decompress(*icon)) {
        spec.icon = std::move(*bytes);
        break;
      }
    }
  }
  // The script must carry the token of this same endpoint, or the page's calls would be refused.
  if (auto created = platform_.create_window(spec, bridge_script(bridge_->token())); !created) {
    std::fprintf(stderr, "vorn: cannot create the main window: %s\n", created.error().c_str());
    host_log(LogLevel::kError, "cannot create the main window: " + created.error());
    platform_.quit(1);
  }
}

// An unknown path gets the index page with that page's own type. It fails when nothing matches and
// the table has no /index.html, or when the entry does not decompress.
Result<SchemeResponse> Application::serve(std::string_view path) {
  const auto found = assets_.lookup(path);
  for (const auto& miss : found.misses) host_log(LogLevel::kDebug, miss);
  if (!found.entry) return Error{"the interface is missing from this build"};
  auto body = AssetTable::decompress(*found.entry);
  if (!body) {
    host_log(LogLevel::kError, body.error());
    return Error{body.error()};
  }
  return SchemeResponse{std::move(*body), std::string(found.entry->mime)};
}

void Application::on_page_message(std::string_view window, std::string_view page_url,
                                  std::string_view text) {
  // on_message stands first because it must run for each message; the flag only limits the
  // follow-up to the first accepted one. A command that fails still counts, since accepted means
  // dispatched.
  if (bridge_->on_message(window, page_url, text) && !interface_answered_) {
    interface_answered_ = true;
    on_interface_answered();
  }
}

void Application::on_interface_answered() {
  // This version started and its interface talks to us: the copy kept from before an update
  // can go. A start on trial tells the waiting previous version first; if that one gave up
  // meanwhile, it restores itself and the kept copy must stay.
  if (trial_) {
    const bool confirmed = trial_->confirm();
    trial_.reset();
    if (!confirmed) {
      host_log(LogLevel::kError, "the previous version stopped waiting for this start");
      return;
    }
    host_log(LogLevel::kInfo, "update confirmed: this version started and its interface answered");
  }
  // The task captures nothing, so it does not depend on this object. If the program quits before
  // it begins, the destructor drops it, and a later start whose interface answers posts it again.
  long_running_->post([] {
    auto layout = updater::running_layout();
    if (!layout) return;
    if (auto done = updater::discard_previous(layout->directory); !done) {
      host_log(LogLevel::kError, "previous version not removed: " + done.error());
    }
  });
}

void Application::on_page_loaded(std::string_view window, std::string_view url) {
  // "Load finished" also follows a failed load: the kept previous version waits for the
  // interface to answer over the bridge instead (on_interface_answered).
  host_log(LogLevel::kInfo, "window " + std::string(window) + " loaded " + std::string(url));
}

void Application::on_close_requested(std::string_view window) {
  // Closing only hides: the page keeps its state, timers and live connection.
  (void)platform_.hide(window);
}

void Application::on_reopen(bool has_visible_window) {
  if (has_visible_window) return;
  // The main window may only be hidden, as on_close_requested leaves it, so showing it brings back
  // the same page.
  const auto main = config::kMainWindow.label;
  (void)platform_.show(main);
  (void)platform_.focus(main);
}

void Application::on_focus_changed(std::string_view window, bool focused) {
  events_.emit(focused ? "window://focus" : "window://blur", {{"window", window}});
}

void Application::on_files_dropped(std::string_view window, const std::vector<std::string>& paths) {
  events_.emit("window://drag-drop", {{"window", window}, {"paths", paths}});
}

void Application::on_quit() {
  // Commands finished later, while the destructor drains worker_, can still change a store;
  // stores_.reset() there saves those changes.
  stores_->flush_all();
  host_log(LogLevel::kInfo, std::string(config::kProductName) + " quitting");
}

}  // namespace vorn
