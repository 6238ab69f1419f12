#pragma once
// What one vorn-loadgen run sends, where and how fast.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::loadgen {

struct Options {
  std::string host = "127.0.0.1";
  std::string port;
  int connections = 50;
  int threads = 2;
  // Requests per second offered by all connections together; 0: closed loop (each connection
  // sends its next request as soon as the answer to the last one has arrived).
  double rate = 0;
  double duration_seconds = 10;
  double warmup_seconds = 1;
  // With a rate: after the measured run, the highest rate (starting from `rate`, doubling, then
  // halving the interval between the last rate that held and the first that did not `steps`
  // times) whose p99 stays within this many milliseconds.
  std::optional<double> p99_limit_ms;
  int steps = 4;

  std::string method = "GET";
  std::vector<std::string> paths;   // taken in turn
  std::vector<std::string> bodies;  // taken in turn (lines of --bodies)
  std::vector<std::pair<std::string, std::string>> headers;
  bool unique = false;  // each request's address made distinct by a counter

  // The address and body of the n-th request (from 0).
  std::string target(std::uint64_t n) const;
  const std::string* body(std::uint64_t n) const;
};

struct Parsed {
  std::optional<Options> options;
  std::string message;  // the error, or the usage for --help
};

// `--url http://HOST:PORT/PATH` (repeatable, same host) or `--path`, `-c`, `-t`, `--rate`,
// `--duration`, `--warmup`, `--max-rate-p99 MS`, `--steps`, `-H 'Name: value'`, `--method`,
// `--bodies FILE` (one body per line), `--unique`.
Parsed parse_options(int argc, const char* const* argv);

}  // namespace vorn::loadgen
