/*
 * Works out when each request is due and which rate a search tries next.
 */
#include "schedule.hpp"

#include <algorithm>

namespace vorn::loadgen {

Clock::time_point OpenSchedule::next() {
  // Counted from the start each time instead of adding up intervals, so rounding errors do not
  // pile up.
  const double seconds = offset_ + static_cast<double>(sent_++) * interval_;
  return start_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool RateSearch::record(bool held) {
  constexpr double kLowest = 1;
  constexpr double kHighest = 1e7;
  if (held)
    held_ = std::max(held_.value_or(current_), current_);
  else
    failed_ = std::min(failed_.value_or(current_), current_);
  if (!failed_) {
    current_ *= 2;
    return current_ <= kHighest;
  }
  if (!held_) {
    current_ /= 2;
    return current_ >= kLowest;
  }
  // Steps are used up only once both bounds exist: 2000 held and 4000 failed give 3000.
  if (steps_left_-- <= 0) return false;
  current_ = (*held_ + *failed_) / 2;
  return true;
}

}  // namespace vorn::loadgen
