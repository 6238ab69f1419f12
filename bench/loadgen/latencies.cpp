/*
 * Pools raw latency samples and reads percentiles off a sorted copy, so samples may be added and
 * merged in any order before a summary is taken.
 */
#include "latencies.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorn::loadgen {

void Latencies::merge(const Latencies& other) {
  samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
}

Summary Latencies::summary() const {
  Summary s;
  s.count = samples_.size();
  // Without samples the figures stay zero; sorted.back() below needs at least one.
  if (samples_.empty()) return s;
  std::vector<Nanoseconds> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  // The smallest sample that at least the fraction q of all samples do not exceed.
  auto at = [&](double q) {
    // Four samples at q = 0.99 give ceil(3.96) = 4, the last one. The clamp keeps the rank within
    // 1 and the size before it becomes a zero-based index.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  };
  s.p50 = at(0.50);
  s.p95 = at(0.95);
  s.p99 = at(0.99);
  s.p999 = at(0.999);
  s.max = sorted.back();
  return s;
}

std::string milliseconds(Nanoseconds latency) {
  const double ms = std::chrono::duration<double, std::milli>(latency).count();
  char text[32];
  std::snprintf(text, sizeof text, ms < 10 ? "%.2fms" : ms < 100 ? "%.1fms" : "%.0fms", ms);
  return text;
}

}  // namespace vorn::loadgen
