/*
 * Formats log records and appends them to one file, which is deleted and begun again when the next
 * line would exceed the size cap. A record passes the level filter, is stamped by the injected
 * clock, and is then written under a mutex, so that size check, removal and append act as one
 * step. Host code reaches the same path through a process-wide pointer.
 */
#include "core/log.hpp"

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

namespace vorn {

std::optional<LogLevel> log_level_from_number(std::int64_t value) {
  // The range check comes before the cast, so 3 gives kInfo while 0 and 9 give nothing.
  if (value < 1 || value > 5) return std::nullopt;
  return static_cast<LogLevel>(value);
}

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::kTrace:
      return "TRACE";
    case LogLevel::kDebug:
      return "DEBUG";
    case LogLevel::kInfo:
      return "INFO";
    case LogLevel::kWarn:
      return "WARN";
    case LogLevel::kError:
      return "ERROR";
  }
  return "INFO";
}

std::string format_log_line(std::chrono::system_clock::time_point when, std::string_view target,
                            LogLevel level, std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::array<char, 64> stamp{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 print as 2026-01.
  std::snprintf(stamp.data(), stamp.size(), "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string line(stamp.data());
  line += '[';
  line += target;
  line += "][";
  line += log_level_name(level);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

Logger::Logger(std::filesystem::path file, LogLevel minimum, Clock clock)
    : file_(std::move(file)), minimum_(minimum), clock_(std::move(clock)) {}

void Logger::write(LogLevel level, std::string_view target, std::string_view message) {
  if (level < minimum_) return;
  const std::string line = format_log_line(clock_(), target, level, message);
  std::lock_guard lock(mutex_);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // A file that does not exist yet sets `ec`, which skips the cap check; the append below then
  // creates it.
  const auto size = std::filesystem::file_size(file_, ec);
  // Never more than one file: when this line would pass the cap, start over.
  if (!ec && size + line.size() > kMaxFileBytes) std::filesystem::remove(file_, ec);
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << line;
}

namespace {
// Not owned: the installed logger must outlive its use here. While this is null, host_log drops
// its records.
Logger* g_host_logger = nullptr;
}

void install_host_logger(Logger* logger) { g_host_logger = logger; }

void host_log(LogLevel level, std::string_view message) {
  if (g_host_logger) g_host_logger->write(level, "vorn", message);
}

}  // namespace vorn
