#pragma once
// Line-oriented log to stderr. Callers never pass passwords, tokens or secrets.
#include <string_view>

namespace vorn::log {

enum class Level { kDebug = 0, kInfo = 1, kWarn = 2, kError = 3 };

void set_level(Level level);
bool enabled(Level level);
void write(Level level, std::string_view line);

inline void debug(std::string_view line) { write(Level::kDebug, line); }
inline void info(std::string_view line) { write(Level::kInfo, line); }
inline void warn(std::string_view line) { write(Level::kWarn, line); }
inline void error(std::string_view line) { write(Level::kError, line); }

}  // namespace vorn::log
