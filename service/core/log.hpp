#pragma once
// Line-oriented log to stderr. Callers never pass passwords, tokens or secrets; control
// characters in what they pass are escaped, so text from a request cannot forge a line.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace vorn::log {

enum class Level { kDebug = 0, kInfo = 1, kWarn = 2, kError = 3 };

void set_level(Level level);
bool enabled(Level level);
void write(Level level, std::string_view line);
// The text with control characters and backslashes written as \xNN.
std::string escaped(std::string_view text);

inline void debug(std::string_view line) { write(Level::kDebug, line); }
inline void info(std::string_view line) { write(Level::kInfo, line); }
inline void warn(std::string_view line) { write(Level::kWarn, line); }
inline void error(std::string_view line) { write(Level::kError, line); }

// A condition that can repeat thousands of times a second (out of descriptors, a full
// connection table) is logged at most once per interval; the next line says how many
// repetitions were held back.
class Throttled {
 public:
  explicit Throttled(std::chrono::steady_clock::duration interval) : interval_(interval) {}
  void warn(std::string_view line);

 private:
  const std::chrono::steady_clock::duration interval_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_{};
  bool logged_ = false;
  std::size_t held_back_ = 0;
};

}  // namespace vorn::log
