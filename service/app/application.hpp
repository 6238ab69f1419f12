#pragma once
// The whole service without sockets: storage, mail, the push hub and the HTTP surface (API
// routes, the publish API, CORS and the built interface). The network layer feeds it requests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "api/broadcasting/channel_access.hpp"
#include "api/context.hpp"
#include "api/notifications/notification_scheduler.hpp"
#include "core/settings.hpp"
#include "http/cors.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "http/router.hpp"
#include "http/static_files.hpp"

namespace vorn {

class Application {
 public:
  explicit Application(Settings settings);
  ~Application();

  const Settings& settings() const { return settings_; }
  // The port the listener actually bound (the one asked for, or the one port 0 picked); derived
  // addresses follow it. Called once, before requests are served.
  void bound_to(std::uint16_t port);
  push::Hub& hub() { return *hub_; }
  store::Database& database() { return *database_; }
  // Deadlines, owed e-mails and summaries; its rounds run on their own thread.
  api::NotificationScheduler& notification_scheduler() { return *notification_scheduler_; }

  // Answers one request; never throws.
  http::Response handle(http::Request& request);
  // The answer to a request the network layer refuses before handle() (a body over the limit,
  // a target it cannot read), given what it read of the head. It carries the cross-origin
  // headers an API reply would, so the page that sent it reads the status, not a failed request.
  http::Response refusal(const http::Request& head, int status, std::string_view message) const;
  // The largest body to read for a request, given its head: the upload limit for a multipart
  // body on an upload route whose gate admits the caller, else the ordinary body limit.
  std::size_t body_limit(const http::Request& head) const;
  // True for requests whose handler blocks for long (password hashing).
  bool is_blocking(const http::Request& request) const;
  // The application key of a push endpoint path "/app/{key}", when the path is one.
  static std::optional<std::string_view> push_key(std::string_view path);

 private:
  // The headers every API reply carries: the cross-origin answer and no caching.
  void finish_api_reply(const http::Request& request, http::Response& response) const;

  Settings settings_;
  auth::PasswordHasher passwords_;
  auth::LoginThrottle logins_;
  std::unique_ptr<store::Database> database_;
  std::unique_ptr<auth::Outbox> outbox_;
  std::unique_ptr<auth::MailQueue> mail_;
  std::unique_ptr<push::Hub> hub_;
  api::ChannelAccess channels_;
  std::unique_ptr<api::ServiceContext> context_;
  http::Router router_;
  http::CorsPolicy cors_;
  http::StaticFiles static_files_;
  std::unique_ptr<api::NotificationScheduler> notification_scheduler_;
  // Runs the notification rounds; stops before the scheduler and the mail queue go.
  std::jthread notification_rounds_;
  // Retries queued mail every half minute; declared last so that it stops first.
  std::jthread mail_retry_;
};

// Reads the push secret of a data directory, creating it (0600) on first use.
std::string load_or_create_push_secret(const std::filesystem::path& data_dir);

}  // namespace vorn
