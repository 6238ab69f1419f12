#pragma once
// Everything the service can be told at start, with the defaults it runs with.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct Settings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8787;
  std::filesystem::path data_dir;
  std::filesystem::path web_dir;
  bool seed_demo = false;
  std::int64_t seed_bench_cards = 0;  // with --seed-bench N: a board of N cards for benchmarks
  std::string demo_email = "demo@vorn.local";
  std::string demo_password = "vorn-demo-2026";
  // Address that links in mails and the update manifest point to; when not given it is derived
  // from the listen address, and follows the port actually bound (port 0 picks one).
  std::string public_url;
  bool public_url_derived = false;
  std::string push_key =
      "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi";
  std::string push_app_id = "vorn";
  int activity_timeout = 120;
  std::vector<std::string> cors_origins = {"app://localhost"};
  bool cors_loopback_dev = true;
  int threads = 2;
  std::size_t body_limit = 1024 * 1024;  // JSON and form bodies
  // Multipart bodies on upload routes: a chat message carries files of up to 50 MiB each.
  std::size_t upload_limit = 60 * 1024 * 1024;
  // Open connections in total (0: what the descriptor limit allows) and per remote address.
  std::size_t max_connections = 0;
  std::size_t max_connections_per_address = 256;
  // Wrong passwords allowed per account and per client address within the window; more answer
  // 429 until the oldest one leaves the window. Test runs may switch this off.
  bool login_throttle = true;
  int login_failures_per_account = 10;
  int login_failures_per_address = 100;
  std::int64_t login_window = 15 * 60;
  std::int64_t token_lifetime = 30LL * 24 * 3600;
  std::int64_t verification_lifetime = 24LL * 3600;
  std::int64_t reset_lifetime = 3600;
  // How long a deleted organisation can still be restored by its owner.
  std::int64_t enterprise_restore_period = 30LL * 24 * 3600;
  // How long an invitation to an organisation can be accepted.
  std::int64_t invitation_lifetime = 7LL * 24 * 3600;
  bool fast_password_hashing = false;  // test runs only
  // Test runs only: link previews may read 127.0.0.1 on this port (0: never any loopback).
  std::uint16_t link_preview_test_port = 0;
  bool verbose = false;
  // Seconds between rounds of the notification scheduler (deadlines, owed e-mails, summaries);
  // 0 (test runs only): no rounds but the ones a test asks for.
  int notification_tick_seconds = 30;
  // Administrator to create (or give a new password) at start; the password comes from the
  // environment (VORN_ADMIN_PASSWORD), never from the command line.
  std::string admin_email;
  std::string admin_password;
  // Minisign public key (base64 of the .pub file) that uploaded release files must be signed
  // with; the command line defaults to the key the desktop host is built with. Empty: only the
  // signature's form is checked.
  std::string update_public_key;
};

// "http://HOST:PORT" of the listen address (IPv6 hosts in brackets).
std::string listen_url(const Settings& settings);

// Parses the command line; on a bad option answers the message to print (and no settings).
struct ParsedSettings {
  std::optional<Settings> settings;
  std::string message;  // usage text or error
  bool help = false;
};
ParsedSettings parse_command_line(int argc, const char* const argv[],
                                  const std::filesystem::path& default_web_dir);

}  // namespace vorn
