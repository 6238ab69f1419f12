#pragma once
// The latencies of one run and their percentiles (nearest rank).
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace vorn::loadgen {

using Nanoseconds = std::chrono::nanoseconds;

struct Summary {
  std::size_t count = 0;
  Nanoseconds p50{}, p95{}, p99{}, p999{}, max{};
};

class Latencies {
 public:
  void add(Nanoseconds latency) { samples_.push_back(latency); }
  void merge(const Latencies& other);
  std::size_t size() const { return samples_.size(); }
  Summary summary() const;

 private:
  std::vector<Nanoseconds> samples_;
};

// "1.23ms" (two decimals below 10 ms, one below 100 ms, none above).
std::string milliseconds(Nanoseconds latency);

}  // namespace vorn::loadgen
