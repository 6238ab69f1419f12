/*
 * Runs the application around one window. run() prepares the environment, registers the
 * application and blocks in the GLib loop; startup() builds the web context, and the first
 * activate() calls the delegate's on_ready(), after which create_window() can use that context.
 * GTK signals reach the object through the free callbacks, which get it back from their user data
 * pointer and forward to the delegate. Work from elsewhere enters the loop through
 * add_main_task(), which post_to_page(), run_on_main() and quit() share. Methods that take a
 * window name first check it with owns(), since a single window_ and label_ are kept.
 */
#include "platform/gtk/gtk_platform.hpp"

#include <glib-unix.h>

#include <cstdio>

#include "core/engine_environment.hpp"
#include "core/log.hpp"
#include "platform/gtk/internal.hpp"

namespace vorn {

std::unique_ptr<Platform> make_platform(const PlatformOptions& options) {
  return std::make_unique<gtk::GtkPlatform>(options);
}

namespace gtk {
namespace {

GtkPlatform* self(gpointer data) { return static_cast<GtkPlatform*>(data); }

// A close click is just a request: the delegate hears of it, and returning TRUE stops GTK's
// default handler, which would destroy the widget that window_ and view_ still point to.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto* delegate = self(data)->delegate()) delegate->on_close_requested("main");
  return TRUE;  // the window is never destroyed before the process quits
}

// The property notification fires on gaining and on losing focus, so the current value is read
// from the window.
void on_active_changed(GObject* window, GParamSpec*, gpointer data) {
  if (auto* delegate = self(data)->delegate()) {
    delegate->on_focus_changed("main", gtk_window_is_active(GTK_WINDOW(window)));
  }
}

// GLib dispatches this from the main loop, not inside the signal handler proper, so ordinary calls
// such as allocating a task are allowed. Keeping the source means that a second signal is still
// caught instead of killing the process.
gboolean on_terminate_signal(gpointer data) {
  self(data)->quit(0);
  return G_SOURCE_CONTINUE;
}

// Heap box that carries a std::function through GLib's untyped data pointer.
struct MainTask {
  std::function<void()> run;
};

gboolean run_main_task(gpointer data) {
  static_cast<MainTask*>(data)->run();
  // Removing the source makes the task run once; GLib then calls free_main_task for the box.
  return G_SOURCE_REMOVE;
}

// Destroy callback of the source, so the box is freed even if the source is removed before it has
// run.
void free_main_task(gpointer data) { std::unique_ptr<MainTask>(static_cast<MainTask*>(data)); }

// A printf template: the one %s takes the window's background colour, and a literal percent sign
// added here would have to be doubled.
const char kWindowCss[] = R"CSS(
headerbar.vorn-title-area, window.vorn-main {
  background: %s;
  background-image: none;
  border: none;
  box-shadow: none;
}
headerbar.vorn-title-area button { color: #ffffff; }
)CSS";

}  // namespace

// The source joins the default main context, which is what lets other threads queue work here. The
// returned id identifies that source.
guint add_main_task(std::function<void()> task, guint delay_ms) {
  auto owned = std::make_unique<MainTask>(MainTask{std::move(task)});
  if (delay_ms == 0) {
    // Default priority replaces the lower one idle sources normally have, so a steady flow of
    // redraws does not hold tasks back. From release() on, free_main_task is responsible for the
    // box.
    return g_idle_add_full(G_PRIORITY_DEFAULT, run_main_task, owned.release(), free_main_task);
  }
  return g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, run_main_task, owned.release(),
                            free_main_task);
}

GtkPlatform::GtkPlatform(PlatformOptions options) : options_(std::move(options)) {}

GtkPlatform::~GtkPlatform() {
  // app_ is still null when run() was not called or found no display.
  if (app_) g_object_unref(app_);
}

bool GtkPlatform::register_application() {
  GError* error = nullptr;
  if (g_application_register(G_APPLICATION(app_), nullptr, &error)) return true;
  // No session bus: run as a lone instance rather than not at all.
  host_log(LogLevel::kWarn, std::string("single-instance activation unavailable: ") +
                                (error ? error->message : "unknown error"));
  // GLib expects an empty error pointer on entry, so it is reset before the second attempt. The
  // flags can be changed here because registration has not succeeded yet.
  g_clear_error(&error);
  g_application_set_flags(G_APPLICATION(app_), G_APPLICATION_NON_UNIQUE);
  if (g_application_register(G_APPLICATION(app_), nullptr, &error)) return true;
  std::fprintf(stderr, "vorn: the application failed to start: %s\n",
               error ? error->message : "unknown error");
  g_clear_error(&error);
  return false;
}

int GtkPlatform::run(PlatformDelegate& delegate) {
  delegate_ = &delegate;
  // Before GTK opens the display and WebKit starts its processes, which read them then.
  engine_environment_ = apply_environment_defaults(
      engine_environment("/dev/dri"), [](const char* name) { return g_getenv(name); },
      [](const char* name, const char* value) { g_setenv(name, value, FALSE); });
  // What the process starts once the window is gone (the new version after an update or a
  // restart) inherits the user's environment, not these defaults: set, they would pass for the
  // user's own choice there, and reach the links it opens.
  struct Unset {
    // Refers to the member list instead of copying it; the destructor runs on each return path
    // below, including the early failures.
    const std::vector<std::string>& names;
    ~Unset() {
      for (const auto& name : names) g_unsetenv(name.c_str());
    }
  } unset_on_return{engine_environment_};
  // Checked up front so that a missing display gives a message and status 1.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "vorn: the application failed to start: cannot open a display\n");
    return 1;
  }
  app_ = gtk_application_new(options_.app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  // These handlers must be connected before registration, because a primary instance emits
  // "startup" while it registers. The swapped form passes this as the first argument, and the plus
  // sign turns the lambda into the plain function pointer G_CALLBACK needs.
  g_signal_connect_swapped(app_, "startup", G_CALLBACK(+[](GtkPlatform* p) { p->startup(); }),
                           this);
  g_signal_connect_swapped(app_, "activate", G_CALLBACK(+[](GtkPlatform* p) { p->activate(); }),
                           this);
  g_signal_connect_swapped(app_, "shutdown", G_CALLBACK(+[](GtkPlatform* p) { p->shutdown(); }),
                           this);
  if (!register_application()) return 1;
  if (g_application_get_is_remote(G_APPLICATION(app_))) {
    // Another instance runs: ask it to show itself, then leave.
    g_application_activate(G_APPLICATION(app_));
    // The activation is a queued bus message; leaving without the flush could end the process
    // before it is sent.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_))) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return 0;
  }
  g_unix_signal_add(SIGTERM, on_terminate_signal, this);
  g_unix_signal_add(SIGINT, on_terminate_signal, this);

  // Our own switches are not GApplication's business: hand it the program name only.
  char program[] = "vorn";
  char* argv0 = program;
  const int status = g_application_run(G_APPLICATION(app_), 1, &argv0);
  release_instance_name();
  // A requested exit code takes precedence: after quit(3) the result is 3 whatever the status,
  // while status 1 with no requested code is reported and returned as 1.
  if (status != 0 && exit_code_ == 0) {
    std::fprintf(stderr, "vorn: the application failed while running (status %d)\n", status);
    return status;
  }
  return exit_code_;
}

void GtkPlatform::release_instance_name() {
  // The bus answers once the name is free; whatever this process still does on its way out, the
  // next launch becomes the primary instance.
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_));
  // Without a bus, or in the non-unique fallback, this process holds no name to release.
  if (!bus || g_application_get_flags(G_APPLICATION(app_)) & G_APPLICATION_NON_UNIQUE) return;
  // Blocks for at most 2000 ms; a failure gives null and is ignored, as the process is ending
  // anyway.
  GVariant* released = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", options_.app_id.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      nullptr);
  if (released) g_variant_unref(released);
}

void GtkPlatform::startup() {
  g_application_hold(G_APPLICATION(app_));  // a hidden window must not end the process
  g_set_application_name(options_.product_name.c_str());
  // Startup comes before the first activation, so the context exists by the time on_ready() leads
  // to create_window().
  context_ = create_web_context(*this);
}

void GtkPlatform::activate() {
  // The flag is set before the callback. Later activations, such as a second launch, go to
  // on_reopen() with the window's present visibility, which is false if no window was made.
  if (!activated_) {
    activated_ = true;
    delegate_->on_ready();
    return;
  }
  delegate_->on_reopen(is_visible(label_));
}

void GtkPlatform::shutdown() {
  // Emitted once the loop has ended, while run() is still inside g_application_run, so delegate_
  // is still valid.
  if (delegate_) delegate_->on_quit();
}

bool GtkPlatform::owns(std::string_view window) const {
  // The null test matters: label_ is empty before creation, so an empty name would otherwise
  // match.
  return window_ != nullptr && window == label_;
}

WebKitWebView* GtkPlatform::automation_view() { return view_; }

void GtkPlatform::open_in_browser(const char* uri) {
  GObjectPtr<GdkAppLaunchContext> launch(
      gdk_display_get_app_launch_context(gtk_widget_get_display(window_)));
  gdk_app_launch_context_set_timestamp(launch.get(), GDK_CURRENT_TIME);
  // The user's browser is no software-drawn single page: it must not run with our settings.
  for (const auto& name : engine_environment_) {
    // Changes just the environment of the launched program; this process keeps its settings.
    g_app_launch_context_unsetenv(G_APP_LAUNCH_CONTEXT(launch.get()), name.c_str());
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(launch.get()), &error)) {
    host_log(LogLevel::kWarn,
             std::string("cannot open a link: ") + (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
}

Status GtkPlatform::create_window(const WindowSpec& spec, const std::string& bridge_script) {
  // Rejected before any member changes, so the existing window stays as it was.
  if (window_) return Error{"window " + spec.label + " already exists"};
  label_ = spec.label;
  bridge_script_ = bridge_script;

  window_ = gtk_application_window_new(app_);
  gtk_window_set_default_size(GTK_WINDOW(window_), spec.width, spec.height);
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "vorn-main");
  if (!spec.icon.empty()) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(spec.icon.data()),
                                spec.icon.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      // The loader owns the pixbuf and the window takes its own reference, so the loader may go at
      // the end of this block. An image that cannot be decoded leaves the default icon.
      gtk_window_set_icon(GTK_WINDOW(window_), gdk_pixbuf_loader_get_pixbuf(loader.get()));
    } else {
      gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
  }

  // The brand colour fills the title area; the title text itself stays hidden.
  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
  // An empty custom widget takes the place of the visible title; the title set below still serves
  // the window list and title().
  gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header), gtk_label_new(""));
  gtk_style_context_add_class(gtk_widget_get_style_context(header), "vorn-title-area");
  gtk_window_set_titlebar(GTK_WINDOW(window_), header);
  gtk_header_bar_set_title(GTK_HEADER_BAR(header), spec.title.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());

  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  GCharPtr text(g_strdup_printf(kWindowCss, spec.background.c_str()));
  gtk_css_provider_load_from_data(css.get(), text.get(), -1, nullptr);
  // The provider applies to the whole screen, so the style classes are what limit it to this
  // window. The screen keeps its own reference after css is released.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window_),
                                            GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  install_menu(*this, app_, window_, header);

  view_ = create_web_view(*this, context_, bridge_script_);
  GdkRGBA background;
  // The page area gets the same colour, visible until the page paints; text that does not parse
  // leaves the view's default.
  if (gdk_rgba_parse(&background, spec.background.c_str())) {
    webkit_web_view_set_background_color(view_, &background);
  }
  install_drop_handler(*this, view_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);

  webkit_web_view_load_uri(view_, spec.url.c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  return ok_status();
}

void GtkPlatform::post_to_page(std::string_view window, std::string script) {
  // The closure holds its own strings because the caller's view may be gone when it runs. Window
  // and view are checked then, on the main thread, and a script with no matching window is
  // dropped.
  run_on_main(
      [this, label = std::string(window), script = std::move(script)] {
        if (!owns(label) || !view_) return;
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
      },
      std::chrono::milliseconds(0));
}

Status GtkPlatform::show(std::string_view window) {
  if (!owns(window)) return Error{"no window " + std::string(window)};
  gtk_widget_show(window_);
  return ok_status();
}

Status GtkPlatform::hide(std::string_view window) {
  if (!owns(window)) return Error{"no window " + std::string(window)};
  gtk_widget_hide(window_);
  return ok_status();
}

Status GtkPlatform::focus(std::string_view window) {
  if (!owns(window)) return Error{"no window " + std::string(window)};
  // Presenting also shows a hidden window, unlike a plain focus change.
  gtk_window_present(GTK_WINDOW(window_));
  return ok_status();
}

bool GtkPlatform::is_visible(std::string_view window) const {
  // This is the widget's own visible flag, so a minimised window still counts as visible.
  return owns(window) && gtk_widget_get_visible(window_);
}

bool GtkPlatform::is_focused(std::string_view window) const {
  return owns(window) && gtk_window_is_active(GTK_WINDOW(window_));
}

std::string GtkPlatform::title(std::string_view window) const {
  // An unknown window and an untitled one both give an empty string.
  if (!owns(window)) return {};
  const char* title = gtk_window_get_title(GTK_WINDOW(window_));
  return title ? title : "";
}

Result<WindowState> GtkPlatform::window_state(std::string_view window) const {
  if (!owns(window)) return Error{"no window " + std::string(window)};
  GtkWindow* w = GTK_WINDOW(window_);
  WindowState state;
  state.title = title(window);
  state.visible = gtk_widget_get_visible(window_);
  state.focused = gtk_window_is_active(w);
  state.maximized = gtk_window_is_maximized(w);
  // GTK measures in logical pixels, so sizes and positions are multiplied: a view 800 wide at
  // scale 2 is reported as 1600.
  const int scale = gtk_widget_get_scale_factor(window_);
  state.scale_factor = scale;
  // The GdkWindow exists once the widget is realised; until then position, outer size and the two
  // flags keep their defaults.
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    const auto flags = gdk_window_get_state(gdk);
    state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
    state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    state.outer_width = frame.width * scale;
    state.outer_height = frame.height * scale;
    state.x = frame.x * scale;
    state.y = frame.y * scale;
  }
  if (view_) {
    state.inner_width = gtk_widget_get_allocated_width(GTK_WIDGET(view_)) * scale;
    state.inner_height = gtk_widget_get_allocated_height(GTK_WIDGET(view_)) * scale;
  }
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &theme_name, nullptr);
  // g_object_get returns a copy of the string, which this pointer frees.
  GCharPtr theme(theme_name);
  // Either sign is enough: the preference flag, or a theme name such as "Adwaita-dark"; plain
  // "Adwaita" without the flag counts as light.
  state.dark_theme = prefer_dark || (theme && g_str_has_suffix(theme.get(), "-dark"));
  return state;
}

Status GtkPlatform::toggle_maximize(std::string_view window) {
  if (!owns(window)) return Error{"no window " + std::string(window)};
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
  return ok_status();
}

void GtkPlatform::run_on_main(std::function<void()> task, std::chrono::milliseconds delay) {
  add_main_task(std::move(task), static_cast<guint>(delay.count()));
}

void GtkPlatform::quit(int exit_code) {
  // Stored before the task is queued, so run() finds it when the loop ends; the last call wins.
  // The member is atomic and the quit itself is deferred to the main thread.
  exit_code_ = exit_code;
  run_on_main([this] { g_application_quit(G_APPLICATION(app_)); }, std::chrono::milliseconds(0));
}

void GtkPlatform::notify(const std::string& title, const std::string& body,
                         std::function<void(Status)> done) {
  send_notification(options_.product_name, title, body, std::move(done));
}

std::string GtkPlatform::engine_version() const {
  // These functions report the library loaded at run time, which can differ from the headers used
  // to build.
  return std::to_string(webkit_get_major_version()) + "." +
         std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace gtk
}  // namespace vorn
