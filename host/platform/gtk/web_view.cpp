// The web context (storage, scheme, automation), the web view and the page bridge's transport.
#include <cstring>
#include <string>
#include <vector>

#include "core/bridge_script.hpp"
#include "core/log.hpp"
#include "platform/gtk/internal.hpp"

namespace vorn::gtk {
namespace {

GtkPlatform* self(gpointer data) { return static_cast<GtkPlatform*>(data); }

// app://localhost/<path>: everything the interface loads comes from the asset table.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* platform = self(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = platform->options().scheme + "://localhost";
  std::string_view rest = uri ? uri : "";
  if (!rest.starts_with(prefix) || (rest.size() > prefix.size() && rest[prefix.size()] != '/')) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  rest.remove_prefix(prefix.size());
  auto response = platform->delegate()->serve(rest.empty() ? "/" : rest);
  if (!response) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, response.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(response->body.size());
  auto body = std::make_unique<std::string>(std::move(response->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); }, body.get());
  body.release();  // owned by the GBytes from here on
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> reply(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(reply.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(reply.get(), response->mime.c_str());
  // Headers let the page's fetch() see the type; no content security policy is added.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->mime.c_str());
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* platform = self(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value) || !platform->view()) return;
  GCharPtr text(jsc_value_to_string(value));
  const char* uri = webkit_web_view_get_uri(platform->view());
  platform->delegate()->on_page_message("main", uri ? uri : "", text.get());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  self(data)->delegate()->on_page_loaded("main", uri ? uri : "");
}

bool is_external_link(const char* uri) {
  return uri && (g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "https://") ||
                 g_str_has_prefix(uri, "mailto:"));
}

// Links to the web open in the user's browser: the app window only ever shows the app (a new
// window request, or a clicked link that would navigate away from it).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A file dropped where the page takes no drop would otherwise replace the app with it.
  if (uri && g_str_has_prefix(uri, "file:")) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const bool clicked_away =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      is_external_link(uri);
  if (!new_window && !clicked_away) return FALSE;
  if (is_external_link(uri)) self(data)->open_in_browser(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return self(data)->automation_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self(data)->options().product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

// Files dropped on the window become the window event and still reach the page: WebKit's own
// drop handling (the widget's class handlers) must run, so nothing here stops a signal. The
// paths come from the uri list WebKit itself asks for while the files hover over the page.
void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint, gpointer data) {
  if (gtk_selection_data_get_target(selection) != gdk_atom_intern_static_string("text/uri-list")) {
    return;
  }
  auto* platform = self(data);
  platform->drop_context = context;
  platform->drop_paths.clear();
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (GCharPtr path{g_filename_from_uri(*uri, nullptr, nullptr)}) {
        platform->drop_paths.emplace_back(path.get());
      }
    }
    g_strfreev(uris);
  }
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint, gpointer data) {
  auto* platform = self(data);
  if (platform->drop_context == context && !platform->drop_paths.empty()) {
    const auto paths = std::move(platform->drop_paths);
    platform->drop_paths.clear();
    platform->drop_context = nullptr;
    platform->delegate()->on_files_dropped("main", paths);
  }
  return FALSE;  // WebKit's handler performs the drop on the page
}

}  // namespace

WebKitWebContext* create_web_context(GtkPlatform& platform) {
  const auto& options = platform.options();
  // Web storage (localStorage, IndexedDB, cookies) persists under the app's data directory.
  GObjectPtr<WebKitWebsiteDataManager> data(
      webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                      "base-cache-directory", options.cache_dir.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  // One page, never navigated away from: the smallest cache model fits.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, options.scheme.c_str(), serve_scheme_request,
                                         &platform, nullptr);
  // Secure (so the page is a secure context) but not local: local schemes cannot fetch their
  // own files.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), options.scheme.c_str());
  // Web notifications from our own pages need no prompt, like the native notify command.
  const std::string origin_uri = options.scheme + "://localhost/";
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(origin_uri.c_str());
  GList* allowed = g_list_append(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &platform);
  }
  return context;
}

WebKitWebView* create_web_view(GtkPlatform& platform, WebKitWebContext* context,
                               const std::string& bridge_script) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string allowed = platform.options().scheme + "://localhost/*";
  // Injection patterns carry no port; the native side checks the exact origin of every call.
  std::string dev_allowed = platform.options().dev_server_origin;
  if (const auto colon = dev_allowed.rfind(':'); colon != std::string::npos && colon > 6) {
    dev_allowed.resize(colon);
  }
  dev_allowed += "/*";
  const gchar* allow_list[] = {
      allowed.c_str(), platform.options().dev_server_origin.empty() ? nullptr : dev_allowed.c_str(),
      nullptr};
  // The bridge exists only in our own pages, and only in the top frame.
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  const std::string signal = "script-message-received::" + std::string(kBridgeHandlerName);
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), &platform);
  webkit_user_content_manager_register_script_message_handler(
      content, std::string(kBridgeHandlerName).c_str());

  WebKitSettings* settings = webkit_settings_new();
  // Software GL under Xvfb and on many Linux desktops: compositing costs ~70 MB of memory
  // for a page that does not need it.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // What the interface never uses stays off: no canvas 3D, no Web Audio graph (its sounds are
  // audio elements), no camera, microphone, calls, protected or streamed media, and no cached
  // previous pages (one page, never navigated away from).
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, platform.options().automation);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              platform.options().automation);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", platform.options().automation, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &platform);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &platform);
  return view;
}

void install_drop_handler(GtkPlatform& platform, WebKitWebView* view) {
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &platform);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), &platform);
}

}  // namespace vorn::gtk
