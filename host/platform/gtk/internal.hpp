// Pieces of the GTK backend shared between its files.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/gtk_platform.hpp"

namespace vorn::gtk {

// Owns a GObject reference.
template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// Hands a std::function to a GLib source; the source owns it.
guint add_main_task(std::function<void()> task, guint delay_ms);

WebKitWebContext* create_web_context(GtkPlatform& platform);
WebKitWebView* create_web_view(GtkPlatform& platform, WebKitWebContext* context,
                               const std::string& bridge_script);
void install_drop_handler(GtkPlatform& platform, WebKitWebView* view);

void install_menu(GtkPlatform& platform, GtkApplication* app, GtkWidget* window,
                  GtkWidget* header_bar);

void send_notification(const std::string& app_name, const std::string& title,
                       const std::string& body, std::function<void(Status)> done);

}  // namespace vorn::gtk
