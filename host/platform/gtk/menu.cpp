// The standard application menu: stock items only, in the header bar's menu button.
#include "platform/gtk/internal.hpp"

namespace vorn::gtk {
namespace {

// Registers the application and window actions, binds three keyboard shortcuts and builds the menu
// that triggers them. Menu items and shortcuts refer to actions only by name: "app." names are
// looked up on the application and "win." names on the window, so a renamed action must be changed
// in each place that spells it. Every callback receives the platform pointer as its data and asks
// it for the current window or view when it fires.
struct EditItem {
  const char* action;
  const char* command;
};
// Each action name serves twice: to register the window action and to find its WebKit command when
// it fires. A new entry also needs a "win." item in the menu below to show up there.
constexpr EditItem kEditItems[] = {
    {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

GtkPlatform* self(gpointer data) { return static_cast<GtkPlatform*>(data); }

// The null parameter type means the action takes no argument. The map keeps its own reference, so
// the one from creation is dropped here.
void add_action(GActionMap* map, const char* name, GCallback callback, gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", callback, data);
  g_action_map_add_action(map, G_ACTION(action));
  g_object_unref(action);
}

// The caller owns the returned menu; append_section takes that reference over.
GMenu* section(std::initializer_list<std::pair<const char*, const char*>> items) {
  GMenu* menu = g_menu_new();
  for (const auto& [label, action] : items) g_menu_append(menu, label, action);
  return menu;
}

// Consumes the caller's reference to part, which is why a fresh section() can be passed straight
// in. The null label gives a section without a heading, set apart only by a separator.
void append_section(GMenu* menu, GMenu* part) {
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(part));
  g_object_unref(part);
}

}  // namespace

// The window must implement GActionMap, as GtkApplicationWindow does, and header_bar must be a
// GtkHeaderBar, because the casts below rely on it.
void install_menu(GtkPlatform& platform, GtkApplication* app, GtkWidget* window,
                  GtkWidget* header_bar) {
  add_action(G_ACTION_MAP(app), "quit",
             G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) { self(data)->quit(0); }),
             &platform);
  add_action(G_ACTION_MAP(app), "about", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
               auto* p = self(data);
               gtk_show_about_dialog(GTK_WINDOW(p->window()), "program-name",
                                     p->options().product_name.c_str(), "version",
                                     p->options().version.c_str(), nullptr);
             }),
             &platform);
  // Closing the window goes through the same path as its close button: it hides.
  add_action(G_ACTION_MAP(window), "close",
             G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
               gtk_window_close(GTK_WINDOW(self(data)->window()));
             }),
             &platform);
  add_action(G_ACTION_MAP(window), "minimize",
             G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
               gtk_window_iconify(GTK_WINDOW(self(data)->window()));
             }),
             &platform);
  add_action(
      G_ACTION_MAP(window), "fullscreen", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
        GtkWindow* w = GTK_WINDOW(self(data)->window());
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        // Reads the real window state instead of keeping a flag, so a change made by the window
        // manager is counted too. A maximized, fullscreen window still has the fullscreen bit
        // after the mask and is restored; a window not yet realized has no GdkWindow and counts as
        // not fullscreen.
        const bool full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        full ? gtk_window_unfullscreen(w) : gtk_window_fullscreen(w);
      }),
      &platform);
  for (const auto& item : kEditItems) {
    GSimpleAction* action = g_simple_action_new(item.action, nullptr);
    // The handler must convert to a plain C function pointer, so it can't capture item. It looks
    // the command up again from the action's name: "copy" matches the fourth entry and runs only
    // WEBKIT_EDITING_COMMAND_COPY, since the names in the table are distinct.
    g_signal_connect(
        action, "activate", G_CALLBACK(+[](GSimpleAction* a, GVariant*, gpointer data) {
          const char* name = g_action_get_name(G_ACTION(a));
          for (const auto& edit : kEditItems) {
            if (g_strcmp0(edit.action, name) == 0) {
              webkit_web_view_execute_editing_command(self(data)->view(), edit.command);
            }
          }
        }),
        &platform);
    g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action));
    g_object_unref(action);
  }

  // Edit keys stay with the page (its editors handle them); only window and app keys are bound.
  const gchar* quit_keys[] = {"<Control>q", nullptr};
  const gchar* close_keys[] = {"<Control>w", nullptr};
  const gchar* fullscreen_keys[] = {"F11", nullptr};
  // Each key list ends in a null pointer, which is how GTK finds its length.
  gtk_application_set_accels_for_action(app, "app.quit", quit_keys);
  gtk_application_set_accels_for_action(app, "win.close", close_keys);
  gtk_application_set_accels_for_action(app, "win.fullscreen", fullscreen_keys);

  GMenu* menu = g_menu_new();
  append_section(menu, section({{"Undo", "win.undo"}, {"Redo", "win.redo"}}));
  append_section(menu, section({{"Cut", "win.cut"},
                                {"Copy", "win.copy"},
                                {"Paste", "win.paste"},
                                {"Select All", "win.select-all"}}));
  append_section(menu, section({{"Full Screen", "win.fullscreen"}}));
  append_section(menu, section({{"Minimize", "win.minimize"}, {"Close Window", "win.close"}}));
  append_section(menu, section({{"About", "app.about"}, {"Quit", "app.quit"}}));

  GtkWidget* button = gtk_menu_button_new();
  // The button keeps its own reference to the model, so the local one can be released at the end.
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
  gtk_button_set_image(GTK_BUTTON(button),
                       gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(button, "Menu");
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header_bar), button);
  g_object_unref(menu);
}

}  // namespace vorn::gtk
