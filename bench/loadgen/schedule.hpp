#pragma once
// When requests go out. In an open loop the offered rate is spread evenly over the connections:
// connection c of N sends its k-th request at start + (k * N + c) / rate, whether or not the
// answer to the one before has come (a late answer delays the send, not the schedule, and the
// request's latency is counted from its scheduled time, so a stall is not hidden by the requests
// that were never sent during it).
#include <chrono>
#include <cstdint>
#include <optional>

namespace vorn::loadgen {

using Clock = std::chrono::steady_clock;

class OpenSchedule {
 public:
  OpenSchedule(double rate, int connections, int index, Clock::time_point start)
      : interval_(connections / rate), offset_(index / rate), start_(start) {}
  // The scheduled time of the next request of this connection.
  Clock::time_point next();

 private:
  double interval_;  // seconds between two sends of one connection
  double offset_;
  Clock::time_point start_;
  std::uint64_t sent_ = 0;
};

// The part of a run that is measured: requests scheduled (open loop) or sent (closed loop) from
// `from` until `until`; earlier ones warm up, none is sent after.
struct Window {
  Clock::time_point from;
  Clock::time_point until;
  bool measured(Clock::time_point t) const { return t >= from && t < until; }
  bool open(Clock::time_point t) const { return t < until; }
};

// The highest offered rate whose p99 stays within a limit: from a starting rate, doubling while
// it holds (halving while it does not), then `steps` times the middle of the last rate that held
// and the first that did not.
class RateSearch {
 public:
  RateSearch(double start, int steps) : current_(start), steps_left_(steps) {}
  double rate() const { return current_; }
  // Records whether the current rate held; false once the search is over.
  bool record(bool held);
  std::optional<double> best() const { return held_; }

 private:
  double current_;
  int steps_left_;
  std::optional<double> held_, failed_;
};

}  // namespace vorn::loadgen
