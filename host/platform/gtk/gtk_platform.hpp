// GTK 3 + WebKitGTK backend: the only code that includes toolkit headers.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace vorn::gtk {

class GtkPlatform final : public Platform {
 public:
  explicit GtkPlatform(PlatformOptions options);
  ~GtkPlatform() override;

  int run(PlatformDelegate& delegate) override;
  Status create_window(const WindowSpec& spec, const std::string& bridge_script) override;
  void post_to_page(std::string_view window, std::string script) override;
  Status show(std::string_view window) override;
  Status hide(std::string_view window) override;
  Status focus(std::string_view window) override;
  bool is_visible(std::string_view window) const override;
  bool is_focused(std::string_view window) const override;
  std::string title(std::string_view window) const override;
  Result<WindowState> window_state(std::string_view window) const override;
  Status toggle_maximize(std::string_view window) override;
  void run_on_main(std::function<void()> task, std::chrono::milliseconds delay) override;
  void quit(int exit_code) override;
  void notify(const std::string& title, const std::string& body,
              std::function<void(Status)> done) override;
  std::string engine_version() const override;

  // Signal entry points (called from the C callbacks in gtk_platform.cpp).
  void startup();
  void activate();
  void shutdown();
  GtkWidget* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  PlatformDelegate* delegate() const { return delegate_; }
  const PlatformOptions& options() const { return options_; }
  WebKitWebView* automation_view();
  // Opens a web or mail link with the user's own program, in the user's own environment.
  void open_in_browser(const char* uri);
  // The files of the drag hovering over the page (from the data WebKit asked for).
  GdkDragContext* drop_context = nullptr;
  std::vector<std::string> drop_paths;

 private:
  bool register_application();
  void release_instance_name();
  bool owns(std::string_view window) const;

  PlatformOptions options_;
  PlatformDelegate* delegate_ = nullptr;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string label_;
  std::string bridge_script_;
  // Engine settings this process put into its environment (see core/engine_environment.hpp).
  std::vector<std::string> engine_environment_;
  WindowSpec pending_spec_;
  bool activated_ = false;
  std::atomic<int> exit_code_{0};
};

}  // namespace vorn::gtk
