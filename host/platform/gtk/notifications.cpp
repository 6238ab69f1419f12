// Desktop notifications through the freedesktop notification service on the session bus.
#include "platform/gtk/internal.hpp"

namespace vorn::gtk {
namespace {

// Sends a desktop notification over D-Bus and reports the outcome through a callback. The callback
// travels on the heap as the call's user data, and on_notified takes it back when the reply, error
// or timeout arrives. If the session bus can't be reached, the callback runs before
// send_notification returns, so callers must cope with both timings.
struct PendingNotification {
  std::function<void(Status)> done;
};

void finish(std::unique_ptr<PendingNotification> pending, Status status) {
  pending->done(std::move(status));
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the pointer released in send_notification, so both exits free it.
  std::unique_ptr<PendingNotification> pending(static_cast<PendingNotification*>(data));
  GError* error = nullptr;
  // A null reply comes with error set, which makes reading error->message valid below.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    std::string message = std::string("notification failed: ") + error->message;
    g_error_free(error);
    finish(std::move(pending), Error{message});
    return;
  }
  g_variant_unref(reply);
  finish(std::move(pending), ok_status());
}

}  // namespace

void send_notification(const std::string& app_name, const std::string& title,
                       const std::string& body, std::function<void(Status)> done) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::string message = std::string("notifications unavailable: ") + error->message;
    g_error_free(error);
    done(Error{message});
    return;
  }
  auto pending = std::make_unique<PendingNotification>(PendingNotification{std::move(done)});
  // The two null arguments become an empty action list and an empty hint map, and -1 leaves the
  // expiry time to the notification service. A reply that isn't "(u)" counts as a failure, as does
  // none within 5000 ms.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(),
                                       body.c_str(), nullptr, nullptr, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_notified,
                         pending.release());
  // The call in progress holds its own reference to the connection.
  g_object_unref(bus);
}

}  // namespace vorn::gtk
