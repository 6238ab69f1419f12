// The host application: builds the context (configuration, asset table, permission table),
// registers the native services in order and answers the platform's window and run events.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/asset_table.hpp"
#include "core/bridge_endpoint.hpp"
#include "core/dispatcher.hpp"
#include "core/log.hpp"
#include "core/page_port.hpp"
#include "core/paths.hpp"
#include "core/serial_worker.hpp"
#include "core/services/services.hpp"
#include "core/store.hpp"
#include "platform/platform.hpp"

namespace vorn {

class Application final : public PlatformDelegate {
 public:
  // `trial`: this start follows an update and must report once its interface answers.
  Application(Platform& platform, AppPaths paths,
              std::optional<updater::TrialReport> trial = std::nullopt);
  ~Application() override;

  int run();
  // After run(): what the process should start in its place, if the page asked for a restart.
  std::optional<RestartPlan> restart_plan() const { return restart_plan_; }

  // PlatformDelegate
  void on_ready() override;
  Result<SchemeResponse> serve(std::string_view path) override;
  void on_page_message(std::string_view window, std::string_view page_url,
                       std::string_view text) override;
  void on_page_loaded(std::string_view window, std::string_view url) override;
  void on_close_requested(std::string_view window) override;
  void on_reopen(bool has_visible_window) override;
  void on_focus_changed(std::string_view window, bool focused) override;
  void on_files_dropped(std::string_view window, const std::vector<std::string>& paths) override;
  void on_quit() override;

 private:
  void post(const json& message);
  void on_interface_answered();

  Platform& platform_;
  AppPaths paths_;
  Logger logger_;
  // Commands run here, off the UI thread; stopped first when the application ends.
  std::unique_ptr<SerialWorker> worker_;
  std::unique_ptr<SerialWorker> long_running_;
  AssetTable assets_;
  CommandDispatcher dispatcher_;
  ResourceRegistry resources_;
  std::optional<updater::TrialReport> trial_;
  bool interface_answered_ = false;
  std::optional<RestartPlan> restart_plan_;
  std::function<void()> cancel_updates_;
  EventHub events_;
  std::unique_ptr<StoreService> stores_;
  std::unique_ptr<BridgeEndpoint> bridge_;
};

std::string random_token();
json window_state_json(const WindowState& state);

}  // namespace vorn
