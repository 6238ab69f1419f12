// The narrow interface between the portable host and a windowing backend (GTK + WebKitGTK on
// Linux; a Cocoa + WKWebView backend would be one more implementation of it).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vorn {

struct WindowSpec {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  std::string background;  // CSS colour of the title area
  std::string url;
  std::string icon;  // image file bytes (PNG or SVG); empty for the toolkit's default
};

// What the page may ask about its window. Sizes and positions are in physical pixels.
struct WindowState {
  std::string title;
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  int inner_width = 0, inner_height = 0;
  int outer_width = 0, outer_height = 0;
  int x = 0, y = 0;
  double scale_factor = 1.0;
  bool dark_theme = false;
};

struct SchemeResponse {
  std::string body;
  std::string mime;
};

// What the portable host answers to the backend. Every call arrives on the main thread.
class PlatformDelegate {
 public:
  virtual ~PlatformDelegate() = default;
  // The event loop is running: create the window now.
  virtual void on_ready() = 0;
  virtual Result<SchemeResponse> serve(std::string_view path) = 0;
  virtual void on_page_message(std::string_view window, std::string_view page_url,
                               std::string_view text) = 0;
  virtual void on_page_loaded(std::string_view window, std::string_view url) = 0;
  virtual void on_close_requested(std::string_view window) = 0;
  // The user activated the running application again (a second launch on Linux).
  virtual void on_reopen(bool has_visible_window) = 0;
  virtual void on_focus_changed(std::string_view window, bool focused) = 0;
  virtual void on_files_dropped(std::string_view window, const std::vector<std::string>& paths) = 0;
  virtual void on_quit() = 0;
};

struct PlatformOptions {
  std::string app_id;
  std::string product_name;
  std::string version;
  std::string scheme;
  std::string dev_server_origin;  // development builds only; gets the bridge script too
  std::string data_dir;           // web storage (localStorage, IndexedDB) lives under here
  std::string cache_dir;
  // Test-only: lets WebKit's WebDriver take control of the window (off unless asked for).
  bool automation = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Runs the event loop until quit; returns the process exit status.
  virtual int run(PlatformDelegate& delegate) = 0;
  virtual Status create_window(const WindowSpec& spec, const std::string& bridge_script) = 0;

  // Evaluates `script` in the window's page. Safe to call from any thread.
  virtual void post_to_page(std::string_view window, std::string script) = 0;

  virtual Status show(std::string_view window) = 0;
  virtual Status hide(std::string_view window) = 0;
  virtual Status focus(std::string_view window) = 0;
  virtual bool is_visible(std::string_view window) const = 0;
  virtual bool is_focused(std::string_view window) const = 0;
  virtual std::string title(std::string_view window) const = 0;
  virtual Result<WindowState> window_state(std::string_view window) const = 0;
  // Maximise or restore, as a double click on the title bar does.
  virtual Status toggle_maximize(std::string_view window) = 0;

  // Runs `task` on the main thread (now, or after `delay`). Safe to call from any thread.
  virtual void run_on_main(std::function<void()> task,
                           std::chrono::milliseconds delay = std::chrono::milliseconds(0)) = 0;

  // Ends the event loop; run() then gives up the single-instance name at once and returns, so a
  // launch in the meantime starts a new instance instead of activating this ending one.
  virtual void quit(int exit_code) = 0;

  // Shows a desktop notification; `done` gets the outcome on the main thread.
  virtual void notify(const std::string& title, const std::string& body,
                      std::function<void(Status)> done) = 0;

  virtual std::string engine_version() const = 0;
};

std::unique_ptr<Platform> make_platform(const PlatformOptions& options);

}  // namespace vorn
