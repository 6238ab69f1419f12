// The log facility: one size-capped file in the per-user log directory, UTC timestamps.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class LogLevel { kTrace = 1, kDebug = 2, kInfo = 3, kWarn = 4, kError = 5 };

std::optional<LogLevel> log_level_from_number(std::int64_t value);
std::string_view log_level_name(LogLevel level);

// "[2026-01-31][13:05:09][target][INFO] message"
std::string format_log_line(std::chrono::system_clock::time_point when, std::string_view target,
                            LogLevel level, std::string_view message);

class Logger {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::uintmax_t kMaxFileBytes = 40'000;

  explicit Logger(
      std::filesystem::path file, LogLevel minimum = LogLevel::kInfo,
      Clock clock = [] { return std::chrono::system_clock::now(); });

  // Writes one record if it passes the level filter. Failures are silent: logging never throws.
  void write(LogLevel level, std::string_view target, std::string_view message);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  LogLevel minimum_;
  Clock clock_;
  std::mutex mutex_;
};

// The host's own records go through one process-wide logger once it is installed.
void install_host_logger(Logger* logger);
void host_log(LogLevel level, std::string_view message);

}  // namespace vorn
