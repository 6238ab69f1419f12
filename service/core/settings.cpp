/*
 * Turns the command line into a Settings value or a message to print. Options are read from left
 * to right into a local Settings, which reaches the result only after the last one has been
 * accepted; the data directory and public address are filled in afterwards, since they depend on
 * what was given. A bad option stops parsing at once and returns the error followed by the usage
 * text, with no settings.
 */
#include "core/settings.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace vorn {
namespace {

// Defaults are written out here by hand, so a changed default in Settings, or a changed option
// below, needs its line here changed too.
constexpr std::string_view kUsage = R"(Usage: vorn-service [options]
  --listen HOST:PORT       address to listen on (default 127.0.0.1:8787; port 0 picks one)
  --data DIR               data directory (database, uploads, outbox, push secret)
  --web DIR                built interface to serve at / (default: the build's interface)
  --seed-demo              create the demo account when it is missing
  --seed-bench N           also give the demo organisation a board of N cards over 10 columns
  --demo-email EMAIL       address of the demo account (default demo@vorn.local)
  --demo-password TEXT     password of the demo account (default vorn-demo-2026)
  --public-url URL         base address of links in mails (default http://HOST:PORT)
  --push-key KEY           application key of the push endpoint
  --push-app-id ID         application id of the signed publish API (default vorn)
  --activity-timeout SECONDS  push connections idle this long get a ping (default 120)
  --cors-origin ORIGIN     another allowed browser origin (repeatable)
  --no-dev-origins         refuse the loopback development origins http://127.0.0.1:* and
                           http://localhost:*
  --threads N              network threads (default 2)
  --body-limit BYTES       largest JSON body (default 1 MiB)
  --upload-limit BYTES     largest upload body, on upload routes for a signed-in caller
                           (default 60 MiB)
  --max-connections N      open connections at most (default: what the descriptor limit allows)
  --max-connections-per-address N  open connections per client address (default 256)
  --login-failures-per-account N   wrong passwords per account within the window (default 10)
  --login-failures-per-address N   wrong passwords per client address within the window
                           (default 100)
  --login-window SECONDS   window of the two limits above (default 900)
  --no-login-throttle      no limit on wrong passwords, for test runs only
  --restore-days N         days a deleted organisation stays restorable (default 30)
  --fast-password-hashing  cheapest argon2id cost, for test runs only
  --verbose                log every request
  --admin-email EMAIL      create the release-console administrator (or give it a new password);
                           the password is read from VORN_ADMIN_PASSWORD
  --update-public-key KEY  minisign public key (base64 of the .pub file) uploaded release files
                           must be signed with (default: the key the desktop host is built with)
)";

// Accepts the text only if the number uses all of it and fits the type of out: "80x" fails on the
// leftover x, and 99999 does not fit a 16-bit port. Leading spaces and a plus sign are refused,
// and so is a minus sign for unsigned types. An empty text fails as well. Range limits beyond the
// type are up to the caller.
template <typename T>
bool parse_number(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string listen_url(const Settings& settings) {
  const bool v6 = settings.host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + settings.host + "]" : settings.host) + ":" +
         std::to_string(settings.port);
}

ParsedSettings parse_command_line(int argc, const char* const argv[],
                                  const std::filesystem::path& default_web_dir) {
  ParsedSettings result;
  Settings s;
  // Set before the loop so that --web can replace it; the same goes for the built-in update key
  // below.
  s.web_dir = default_web_dir;
#ifdef VORN_UPDATE_PUBKEY
  s.update_public_key = VORN_UPDATE_PUBKEY;
#endif
  // Fills only the message, so result.settings stays empty, which is how callers recognise a
  // failure.
  auto fail = [&](std::string message) {
    result.message = std::move(message) + "\n" + std::string(kUsage);
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Moves i on to the value, so it must run at most once per option. The next argument is taken
    // whatever it looks like: "--data --verbose" makes "--verbose" the directory.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    // Returns at once, so later arguments are not looked at, and settings stay empty although this
    // is no error.
    if (arg == "--help" || arg == "-h") {
      result.help = true;
      result.message = std::string(kUsage);
      return result;
    } else if (arg == "--seed-demo") {
      s.seed_demo = true;
    } else if (arg == "--no-dev-origins") {
      s.cors_loopback_dev = false;
    } else if (arg == "--fast-password-hashing") {
      s.fast_password_hashing = true;
    } else if (arg == "--verbose") {
      s.verbose = true;
    } else if (arg == "--no-login-throttle") {
      s.login_throttle = false;
    } else {
      // The value is fetched before the option name is known, so an unknown option in last place
      // is reported as missing its value. A new option without a value belongs in the branches
      // above.
      const auto v = value();
      if (!v) return fail("missing value for " + std::string(arg));
      if (arg == "--listen") {
        // Searching from the right keeps the colons of an IPv6 host intact: "[::1]:8080" splits
        // into "[::1]" and 8080, and the brackets are then removed. A text starting with its only
        // colon has no host and is refused.
        const auto colon = v->rfind(':');
        if (colon == std::string_view::npos || colon == 0 ||
            !parse_number(v->substr(colon + 1), s.port)) {
          return fail("--listen expects HOST:PORT");
        }
        s.host = std::string(v->substr(0, colon));
        if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') {
          s.host = s.host.substr(1, s.host.size() - 2);
        }
      } else if (arg == "--data") {
        s.data_dir = std::string(*v);
      } else if (arg == "--web") {
        s.web_dir = std::string(*v);
      } else if (arg == "--seed-bench") {
        if (!parse_number(*v, s.seed_bench_cards) || s.seed_bench_cards < 1 ||
            s.seed_bench_cards > 1000000) {
          return fail("--seed-bench expects 1 to 1000000");
        }
        // The benchmark board belongs to the demo organisation, so asking for it switches on the
        // demo data as well.
        s.seed_demo = true;
      } else if (arg == "--demo-email") {
        s.demo_email = std::string(*v);
      } else if (arg == "--demo-password") {
        s.demo_password = std::string(*v);
      } else if (arg == "--admin-email") {
        s.admin_email = std::string(*v);
        // Read only when the option is given. An unset variable is a null pointer and has to be
        // tested before the length, which counts bytes, not characters.
        const char* password = std::getenv("VORN_ADMIN_PASSWORD");
        if (!password || std::string_view(password).size() < 8) {
          return fail("--admin-email needs VORN_ADMIN_PASSWORD (8 characters or more)");
        }
        s.admin_password = password;
      } else if (arg == "--update-public-key") {
        s.update_public_key = std::string(*v);
        // An empty key would reduce the check of uploaded releases to the signature's form, so it
        // cannot be chosen here.
        if (s.update_public_key.empty()) return fail("--update-public-key must not be empty");
      } else if (arg == "--public-url") {
        s.public_url = std::string(*v);
      } else if (arg == "--push-key") {
        s.push_key = std::string(*v);
        if (s.push_key.empty()) return fail("--push-key must not be empty");
      } else if (arg == "--push-app-id") {
        s.push_app_id = std::string(*v);
      } else if (arg == "--activity-timeout") {
        if (!parse_number(*v, s.activity_timeout) || s.activity_timeout < 1 ||
            s.activity_timeout > 3600) {
          return fail("--activity-timeout expects 1 to 3600");
        }
      } else if (arg == "--restore-days") {
        // Parsed as days and stored as seconds: 30 becomes 2592000.
        int days = 0;
        if (!parse_number(*v, days) || days < 1 || days > 3650) {
          return fail("--restore-days expects 1 to 3650");
        }
        s.enterprise_restore_period = static_cast<std::int64_t>(days) * 24 * 3600;
      } else if (arg == "--cors-origin") {
        // Adds to the default origin instead of replacing it, unlike the options with a single
        // value, where the last one given wins.
        s.cors_origins.emplace_back(*v);
      } else if (arg == "--threads") {
        if (!parse_number(*v, s.threads) || s.threads < 1 || s.threads > 64) {
          return fail("--threads expects 1 to 64");
        }
      } else if (arg == "--body-limit") {
        if (!parse_number(*v, s.body_limit) || s.body_limit < 1024) {
          return fail("--body-limit expects at least 1024");
        }
      } else if (arg == "--upload-limit") {
        if (!parse_number(*v, s.upload_limit) || s.upload_limit < 1024) {
          return fail("--upload-limit expects at least 1024");
        }
      } else if (arg == "--max-connections") {
        // 0 is the default and means the descriptor limit decides; it cannot be asked for
        // explicitly, only by leaving the option out.
        if (!parse_number(*v, s.max_connections) || s.max_connections < 1) {
          return fail("--max-connections expects a positive number");
        }
      } else if (arg == "--max-connections-per-address") {
        if (!parse_number(*v, s.max_connections_per_address) || s.max_connections_per_address < 1) {
          return fail("--max-connections-per-address expects a positive number");
        }
      } else if (arg == "--login-failures-per-account") {
        if (!parse_number(*v, s.login_failures_per_account) || s.login_failures_per_account < 1) {
          return fail("--login-failures-per-account expects a positive number");
        }
      } else if (arg == "--login-failures-per-address") {
        if (!parse_number(*v, s.login_failures_per_address) || s.login_failures_per_address < 1) {
          return fail("--login-failures-per-address expects a positive number");
        }
      } else if (arg == "--login-window") {
        if (!parse_number(*v, s.login_window) || s.login_window < 1 || s.login_window > 86400) {
          return fail("--login-window expects 1 to 86400");
        }
      } else {
        return fail("unknown option " + std::string(arg));
      }
    }
  }
  // HOME matters only without --data; if it is unset too, the path is relative to the working
  // directory.
  if (s.data_dir.empty()) {
    const char* home = std::getenv("HOME");
    s.data_dir = std::filesystem::path(home ? home : ".") / ".local/share/vorn-service";
  }
  // Has to wait until the loop is done, because --listen may come anywhere. With port 0 the
  // address built here ends in ":0"; the flag marks it as derived so that it can follow the port
  // actually bound.
  if (s.public_url.empty()) {
    s.public_url = listen_url(s);
    s.public_url_derived = true;
  }
  result.settings = std::move(s);
  return result;
}

}  // namespace vorn
