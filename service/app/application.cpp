/*
 * Puts the server together and answers its HTTP requests. The constructor prepares the data
 * directory, opens the database, builds the mail queue, push hub and shared context, registers the
 * routes and then starts the background loops; that order matters, as later parts hold references
 * to earlier ones. For a request, body_limit sets how much body may be read, and handle sends it
 * to the router, the static files or an error reply. refusal builds the reply for a request turned
 * down before its body is read, with the same API headers.
 */
#include "app/application.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "api/accounts/accounts.hpp"
#include "api/admin/admin.hpp"
#include "api/board/board.hpp"
#include "api/broadcasting/broadcasting.hpp"
#include "api/card_detail/card_detail.hpp"
#include "api/cards/cards.hpp"
#include "api/chat/chat.hpp"
#include "api/comments/comments.hpp"
#include "api/current_organisation/current_organisation.hpp"
#include "api/environments/environment_members.hpp"
#include "api/environments/environments.hpp"
#include "api/folders/folders.hpp"
#include "api/inputs/inputs.hpp"
#include "api/link_preview/link_preview.hpp"
#include "api/members/invitation_requests.hpp"
#include "api/members/member_changes.hpp"
#include "api/members/members.hpp"
#include "api/notes/notes.hpp"
#include "api/notifications/notifications.hpp"
#include "api/onboarding/onboarding.hpp"
#include "api/organisations/organisations.hpp"
#include "api/permissions/permissions.hpp"
#include "api/pipelines/pipelines.hpp"
#include "api/releases/releases.hpp"
#include "api/system/system.hpp"
#include "api/uploads/uploads.hpp"
#include "api/views/views.hpp"
#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/private_files.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "http/multipart.hpp"
#include "http/redact.hpp"
#include "push/publish_api.hpp"
#include "seed/demo.hpp"

namespace vorn {

namespace fs = std::filesystem;

namespace {
// A request as log lines name it, without the secrets links carry.
std::string described(const http::Request& request) {
  return request.method + " " + http::redacted_target(request.path, request.query);
}
}  // namespace

// Keeps the secret the same across restarts. If the file opens, its first line is used, and fewer
// than 32 characters stops the start with an error instead of replacing the secret. Otherwise 32
// random bytes are written as 64 hex characters.
std::string load_or_create_push_secret(const fs::path& data_dir) {
  const fs::path file = data_dir / "push-secret";
  if (std::ifstream in(file); in) {
    std::string secret;
    std::getline(in, secret);
    if (secret.size() < 32) {
      throw std::runtime_error("the push secret in " + file.string() + " is too short");
    }
    // Repeated at each load, because the file may have been put there with wider permissions than
    // a newly written one gets.
    files::make_private_file(file);
    return secret;
  }
  const std::string secret = crypto::to_hex(crypto::random_bytes(32));
  files::write_private_file(file, secret + "\n");
  return secret;
}

// The initialisers read settings_, not the moved-from parameter, so settings_ has to be declared
// before the members built from it. In the body, the context needs the database, mail queue and
// hub, and the routes need the context. With 4 threads the database gets 2 * 4 + 1 = 9
// connections.
Application::Application(Settings settings)
    : settings_(std::move(settings)),
      passwords_(settings_.fast_password_hashing ? auth::HashCost::kMinimum
                                                 : auth::HashCost::kInteractive),
      logins_({settings_.login_throttle, settings_.login_failures_per_account,
               settings_.login_failures_per_address, settings_.login_window}),
      cors_(settings_.cors_origins, settings_.cors_loopback_dev),
      static_files_(settings_.web_dir) {
  files::make_private_directory(settings_.data_dir);
  files::make_private_directory(settings_.data_dir / "uploads");
  // Upload bodies being received (unnamed files; see http/spooled_body.hpp).
  files::make_private_directory(settings_.data_dir / "incoming");
  // SQLite gives its -wal and -shm files the database file's mode.
  const fs::path database_file = settings_.data_dir / "vorn.sqlite3";
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = database_file.string() + suffix;
    // The empty suffix is the database file itself, handled whether or not it exists, before
    // SQLite opens it. The other two are touched only when an earlier run left them behind.
    if (*suffix == '\0' || fs::exists(file)) files::make_private_file(file);
  }
  // One connection for each network thread and each blocking-pool thread, plus one spare.
  database_ = std::make_unique<store::Database>(
      database_file, 2 * static_cast<std::size_t>(settings_.threads) + 1);
  outbox_ = std::make_unique<auth::Outbox>(settings_.data_dir / "outbox");
  // The queue receives references to the database and the outbox, so both have to exist first.
  mail_ = std::make_unique<auth::MailQueue>(*database_, *outbox_);
  hub_ = std::make_unique<push::Hub>(
      push::AppCredentials{settings_.push_app_id, settings_.push_key,
                           load_or_create_push_secret(settings_.data_dir)},
      settings_.activity_timeout);
  context_ = std::make_unique<api::ServiceContext>(
      api::ServiceContext{settings_, *database_, passwords_, *mail_, *hub_, channels_, logins_});

  api::register_system(router_, *context_);
  api::register_accounts(router_, *context_);
  api::register_organisations(router_, *context_);
  api::register_permissions(router_, *context_);
  api::register_current_organisation(router_, *context_);
  api::register_onboarding(router_, *context_);
  api::register_broadcasting(router_, *context_);
  api::register_environments(router_, *context_);
  api::register_environment_members(router_, *context_);
  api::register_folders(router_, *context_);
  api::register_members(router_, *context_);
  api::register_member_changes(router_, *context_);
  api::register_invitation_requests(router_, *context_);
  api::register_pipelines(router_, *context_);
  api::register_board(router_, *context_);
  api::register_inputs(router_, *context_);
  api::register_views(router_, *context_);
  api::register_cards(router_, *context_);
  api::register_comments(router_, *context_);
  api::register_uploads(router_, *context_);
  api::register_notes(router_, *context_);
  api::register_card_detail(router_, *context_);
  api::register_chat(router_, *context_);
  api::register_link_preview(router_, *context_);
  api::register_notifications(router_, *context_);
  api::register_releases(router_, *context_);
  api::register_admin(router_, *context_);
  push::register_publish_api(router_, *hub_);

  // The mutex guards no shared data; the timed wait simply requires a lock. The predicate is
  // always false, so each wait lasts the full 30 seconds unless a stop is requested, which wakes
  // it at once and keeps shutdown from hanging on the interval.
  mail_retry_ = std::jthread([this](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Mail left queued by an earlier run goes out at start.
    while (!stop.stop_requested()) {
      mail_->retry_due(clock::now_seconds());
      wake.wait_for(lock, stop, std::chrono::seconds(30), [] { return false; });
    }
  });

  if (settings_.seed_demo) seed::seed_demo(*database_, passwords_, settings_);
  // Created before the thread below, whose loop calls it at once. It exists even when the tick is
  // 0 or negative; in that case no thread runs it.
  notification_scheduler_ =
      std::make_unique<api::NotificationScheduler>(settings_, *database_, *mail_, hub_->registry());
  if (settings_.notification_tick_seconds > 0) {
    notification_rounds_ = std::jthread([this](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      while (!stop.stop_requested()) {
        notification_scheduler_->tick(clock::now_seconds());
        wake.wait_for(lock, stop, std::chrono::seconds(settings_.notification_tick_seconds),
                      [] { return false; });
      }
    });
  }
  if (settings_.seed_bench_cards > 0) seed::seed_bench(*database_, settings_);
  if (!settings_.admin_email.empty()) {
    api::ensure_admin(*context_, settings_.admin_email, settings_.admin_password);
  }
}

// Each jthread asks its loop to stop and joins it when destroyed, and members are destroyed in
// reverse order of declaration. mail_retry_ and notification_rounds_ therefore have to be declared
// after the objects their loops use.
Application::~Application() = default;

void Application::bound_to(std::uint16_t port) {
  // The port is stored first because listen_url is given settings_. A public URL that was set
  // explicitly is left alone.
  settings_.port = port;
  if (settings_.public_url_derived) settings_.public_url = listen_url(settings_);
}

// "/app/abc" gives "abc", while "/app/abc/x" and "/apps/1" give nothing. "/app/" gives an empty
// key, which still counts as a match. The result is a view into path, so path has to outlive it.
std::optional<std::string_view> Application::push_key(std::string_view path) {
  constexpr std::string_view kPrefix = "/app/";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  std::string_view key = path.substr(kPrefix.size());
  if (key.find('/') != std::string_view::npos) return std::nullopt;
  return key;
}

// Decides from the head alone. The larger limit needs a multipart body, a matching route and that
// route's upload gate agreeing; if one of these fails, the ordinary limit holds. The max keeps a
// small upload_limit from lowering it.
std::size_t Application::body_limit(const http::Request& head) const {
  const std::size_t ordinary = settings_.body_limit;
  if (http::multipart_boundary(head.header("content-type")).empty()) return ordinary;
  const auto match = router_.match(head.method, head.path);
  if (!match.handler || !match.upload_gate) return ordinary;
  try {
    // A gate that throws is logged and counts as a refusal, so an error does not raise the limit.
    return (*match.upload_gate)(head) ? std::max(ordinary, settings_.upload_limit) : ordinary;
  } catch (const std::exception& e) {
    log::error("upload gate of " + described(head) + " failed: " + e.what());
    return ordinary;
  }
}

bool Application::is_blocking(const http::Request& request) const {
  return router_.match(request.method, request.path).work == http::Work::kBlocking;
}

http::Response Application::handle(http::Request& request) {
  // Tests the whole segment, so "/apiary" is not taken for the API and goes to the static files.
  const bool api = request.path == "/api" || request.path.starts_with("/api/");
  http::Response response;
  try {
    if (api && request.method == "OPTIONS") {
      response = cors_.preflight(request);
    } else if (api || request.path.starts_with("/apps/")) {
      response = router_.dispatch(request);
    } else if (push_key(request.path)) {
      // A plain HTTP request reached a WebSocket path. HTTP requires a 426 reply to name the
      // wanted protocol in Upgrade.
      response = http::Response::error(426, "This endpoint speaks WebSocket.");
      response.set_header("Upgrade", "websocket");
    } else {
      response = static_files_.serve(request);
    }
  } catch (const http::HttpError& e) {
    response = http::Response::error(e.status(), e.what(), e.extra());
    for (const auto& [name, value] : e.headers()) response.set_header(name, value);
  } catch (const store::DatabaseError& e) {
    // SQLite's extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517
    // (0x205), and masking leaves 5, SQLITE_BUSY. These lock conflicts pass, so they get 503 and
    // an invitation to retry; other database errors get 500. The details go to the log, not to the
    // client.
    const bool busy = (e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED;
    log::error("database error on " + described(request) + ": " + e.what());
    response = busy ? http::Response::error(503, "Serviço ocupado, tente novamente.")
                    : http::Response::error(500, "Erro interno do servidor.");
  } catch (const std::exception& e) {
    log::error("failure on " + described(request) + ": " + e.what());
    response = http::Response::error(500, "Erro interno do servidor.");
  }
  // Runs after the handlers so that error replies get the CORS headers too; without them a browser
  // hides the status and message from a page on another origin. Replies to "/apps/" and static
  // files do not pass through here.
  if (api) finish_api_reply(request, response);
  if (settings_.verbose) {
    log::info(described(request) + " -> " + std::to_string(response.status));
  }
  return response;
}

http::Response Application::refusal(const http::Request& head, int status,
                                    std::string_view message) const {
  http::Response response = http::Response::error(status, message);
  // The path may be unreadable (that can be the refusal): any request gets the API's headers.
  finish_api_reply(head, response);
  if (settings_.verbose) {
    log::info(described(head) + " -> " + std::to_string(status) + " (refused before reading)");
  }
  return response;
}

void Application::finish_api_reply(const http::Request& request, http::Response& response) const {
  cors_.decorate(request, response);
  // Keeps browsers and proxies from storing API replies, errors included.
  response.set_header("Cache-Control", "no-store");
}

}  // namespace vorn
