// vorn-loadgen: HTTP load on keep-alive connections, for the benchmarks under bench/. Without
// --rate it is a closed loop (as wrk: each connection sends again as soon as it is answered, so
// it measures saturation). With --rate it offers that many requests per second whatever the
// answers do and times each request from its scheduled send, so that a stall shows in the
// percentiles instead of silently lowering the rate. Prints one line of figures per run. Bodies
// of the answers are read and dropped.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "connection.hpp"

namespace {

using namespace vorn::loadgen;

struct Result {
  Summary latency;
  std::uint64_t ok = 0, refused = 0, failed = 0, unsent = 0;
  double answered_per_second = 0;
  double cpu_percent = 0;  // of one core, the generator's own
  Nanoseconds timer_late_p99{};
};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename Seconds>
Clock::duration after(Seconds seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

Result run(const Options& o, const boost::asio::ip::tcp::resolver::results_type& endpoints,
           std::optional<double> rate) {
  // Connections are set up before the schedule starts.
  const auto start = Clock::now() + std::chrono::milliseconds(200);
  const Window window{start + after(o.warmup_seconds),
                      start + after(o.warmup_seconds + o.duration_seconds)};
  RunPlan plan{o,     endpoints, rate,
               start, window,    window.until + after(std::max(2.0, o.duration_seconds))};
  std::vector<Tally> tallies(static_cast<std::size_t>(o.threads));
  const double cpu_before = cpu_seconds();
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    threads.emplace_back([&, t] {
      // The kernel's default 50 µs timer slack would be added to every scheduled send.
      prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
      boost::asio::io_context io(1);
      for (int c = t; c < o.connections; c += o.threads)
        start_connection(io, plan, c, tallies[static_cast<std::size_t>(t)]);
      io.run();
    });
  }
  for (auto& t : threads) t.join();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  Result r;
  Latencies all, late;
  for (const auto& t : tallies) {
    all.merge(t.latencies);
    late.merge(t.timer_lateness);
    r.ok += t.ok;
    r.refused += t.refused;
    r.failed += t.failed;
    r.unsent += t.unsent;
  }
  r.latency = all.summary();
  r.timer_late_p99 = late.summary().p99;
  r.answered_per_second = static_cast<double>(r.ok + r.refused) / o.duration_seconds;
  r.cpu_percent = 100 * (cpu_seconds() - cpu_before) / wall;
  return r;
}

std::string rate_text(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, rate >= 100 ? "%.0f" : "%.1f", rate);
  return text;
}

std::string figures(const Result& r) {
  std::string line = "p50 " + milliseconds(r.latency.p50) + "  p95 " + milliseconds(r.latency.p95) +
                     "  p99 " + milliseconds(r.latency.p99) + "  max " +
                     milliseconds(r.latency.max);
  line += "  (n=" + std::to_string(r.latency.count) + ", " + rate_text(r.answered_per_second) +
          "/s answered";
  if (r.refused) line += ", " + std::to_string(r.refused) + " not 2xx";
  if (r.failed) line += ", " + std::to_string(r.failed) + " connection failures";
  if (r.unsent) line += ", " + std::to_string(r.unsent) + " never sent: overloaded";
  char tail[96];
  std::snprintf(tail, sizeof tail, "; loadgen %.0f%% of a core", r.cpu_percent);
  line += tail;
  if (r.timer_late_p99.count()) line += ", its timers late p99 " + milliseconds(r.timer_late_p99);
  return line + ")";
}

bool held(const Result& r, double limit_ms) {
  return r.refused == 0 && r.failed == 0 && r.unsent == 0 &&
         std::chrono::duration<double, std::milli>(r.latency.p99).count() <= limit_ms;
}

}  // namespace

int main(int argc, char** argv) {
  const Parsed parsed = parse_options(argc, argv);
  if (!parsed.options) {
    std::fputs(parsed.message.c_str(), parsed.message.starts_with("usage") ? stdout : stderr);
    return parsed.message.starts_with("usage") ? 0 : 2;
  }
  const Options& o = *parsed.options;
  boost::asio::io_context io;
  boost::system::error_code ec;
  const auto endpoints = boost::asio::ip::tcp::resolver(io).resolve(o.host, o.port, ec);
  if (ec) {
    std::fprintf(stderr, "cannot resolve %s: %s\n", o.host.c_str(), ec.message().c_str());
    return 1;
  }
  if (o.rate <= 0) {
    const Result r = run(o, endpoints, std::nullopt);
    std::printf("closed loop, %d connections: %s/s  %s\n", o.connections,
                rate_text(r.answered_per_second).c_str(), figures(r).c_str());
    return 0;
  }
  const Result r = run(o, endpoints, o.rate);
  std::printf("offered %s/s on %d connections: %s\n", rate_text(o.rate).c_str(), o.connections,
              figures(r).c_str());
  if (!o.p99_limit_ms) return 0;
  RateSearch search(o.rate, o.steps);
  std::string steps;
  for (bool going = true; going;) {
    const double rate = search.rate();
    Result step = run(o, endpoints, rate);
    bool ok = held(step, *o.p99_limit_ms);
    // A rate is given up only when it fails twice: other work on the machine can spoil one run.
    if (!ok) {
      step = run(o, endpoints, rate);
      ok = held(step, *o.p99_limit_ms);
    }
    steps += (steps.empty() ? "" : ", ") + rate_text(rate) + (ok ? " held (p99 " : " not (p99 ") +
             milliseconds(step.latency.p99) + ")";
    going = search.record(ok);
  }
  const auto best = search.best();
  std::printf("highest offered rate with p99 <= %sms and no error: %s  [%s]\n",
              rate_text(*o.p99_limit_ms).c_str(), best ? (rate_text(*best) + "/s").c_str() : "none",
              steps.c_str());
  return 0;
}
