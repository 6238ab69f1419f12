#pragma once
// One keep-alive HTTP/1.1 connection of the load: sends as its schedule says (open loop) or as
// soon as the last answer is in (closed loop), and tallies what came back on its thread.
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <optional>

#include "latencies.hpp"
#include "options.hpp"
#include "schedule.hpp"

namespace vorn::loadgen {

// What every connection of a run shares (read-only but for the request counter).
struct RunPlan {
  const Options& options;
  boost::asio::ip::tcp::resolver::results_type endpoints;
  std::optional<double> rate;  // absent: closed loop
  Clock::time_point start;
  Window window;
  // Past it, requests still due are no longer sent: the run was more than the service could take.
  Clock::time_point give_up;
  std::atomic<std::uint64_t> requests{0};
};

// Per thread: no locking.
struct Tally {
  Latencies latencies;        // of measured requests that were answered (any status)
  Latencies timer_lateness;   // how late the generator's own timers fired
  std::uint64_t ok = 0;       // 2xx answers among the measured
  std::uint64_t refused = 0;  // other statuses among the measured
  std::uint64_t failed = 0;   // connection or protocol failures (any time)
  std::uint64_t unsent = 0;   // measured requests still due when the run gave up
};

void start_connection(boost::asio::io_context& io, RunPlan& plan, int index, Tally& tally);

}  // namespace vorn::loadgen
