/*
 * Writes UTC-stamped, escaped lines to stderr. write() is the common path: it drops messages below
 * the shared level, builds the whole line in memory and takes the global lock just for the output,
 * so lines from several threads do not mix. Throttled sits on top of it with a lock and counter
 * per object.
 */
#include "core/log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

namespace vorn::log {
namespace {
std::atomic<int> g_level{static_cast<int>(Level::kInfo)};
std::mutex g_mutex;

const char* name(Level level) {
  switch (level) {
    case Level::kDebug:
      return "debug";
    case Level::kInfo:
      return "info";
    case Level::kWarn:
      return "warn";
    case Level::kError:
      return "error";
  }
  return "?";
}
}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Without the unsigned conversion, UTF-8 bytes could be negative, fall below 0x20 and be
    // escaped. Backslashes are escaped too, so a literal "\x0a" in the input stays distinguishable
    // from an escaped newline.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out.append(hex);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void set_level(Level level) { g_level = static_cast<int>(level); }

bool enabled(Level level) { return static_cast<int>(level) >= g_level.load(); }

void write(Level level, std::string_view line) {
  if (!enabled(level)) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string out;
  out.reserve(line.size() + 48);
  out.append(stamp)
      .append(" [")
      .append(name(level))
      .append("] ")
      .append(escaped(line))
      .push_back('\n');
  std::lock_guard lock(g_mutex);
  std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace vorn::log

namespace vorn::log {

void Throttled::warn(std::string_view line) {
  std::size_t held_back = 0;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // logged_ lets the first call through whatever the clock reads. With a 10 s interval, calls at
    // 0, 3, 5 and 12 s log at 0 and 12, the latter reporting 2 more.
    if (logged_ && now - last_ < interval_) {
      ++held_back_;
      return;
    }
    logged_ = true;
    last_ = now;
    held_back = std::exchange(held_back_, 0);
  }
  std::string out(line);
  if (held_back > 0) out += " (" + std::to_string(held_back) + " more since the last report)";
  write(Level::kWarn, out);
}

}  // namespace vorn::log
