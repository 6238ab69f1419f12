/*
 * Turns the command line into the settings of a run and picks the address and body of each request
 * from them. parse_options walks the arguments once, left to right, and stops at the first one it
 * cannot accept; it returns either filled options or a message. What depends on several options
 * together is checked after the walk, so --rate may follow --max-rate-p99. target() and body()
 * depend only on the settings and the request number, so the caller keeps the counter.
 */
#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>

namespace vorn::loadgen {
namespace {

constexpr const char* kUsage =
    "usage: vorn-loadgen --url http://HOST:PORT/PATH [options]\n"
    "  --url URL            address to request (repeatable: taken in turn; one host)\n"
    "  --path PATH          another path on the same host (repeatable)\n"
    "  -c N                 connections (default 50)\n"
    "  -t N                 threads of the load generator (default 2)\n"
    "  --rate R             offered requests per second, all connections together; latency is\n"
    "                       timed from each request's scheduled send. 0 or absent: closed loop\n"
    "  --duration S         measured seconds (default 10)\n"
    "  --warmup S           seconds sent first and not measured (default 1)\n"
    "  --max-rate-p99 MS    also find the highest rate whose p99 stays within MS (a rate that\n"
    "                       fails is tried once more before it counts as failed)\n"
    "  --steps N            refinements of that search (default 4)\n"
    "  -H 'Name: value'     request header (repeatable)\n"
    "  --method M           request method (default GET)\n"
    "  --bodies FILE        request bodies, one a line, taken in turn\n"
    "  --unique             make every address distinct (a counter in the query)\n";

// Takes the text only if the whole of it is a number: for "5s", from_chars reads 5 and stops at
// the s, short of the end, so the text is refused. `out` may already have been written by then.
bool number(std::string_view text, double& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// Like number(), for integers: "2.5" stops at the point and is refused, and a value too large for
// an int comes back as an error.
bool whole(std::string_view text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// "http://host:port/path" into its parts; the path keeps its query.
bool split_url(std::string_view url, std::string& host, std::string& port, std::string& path) {
  constexpr std::string_view kScheme = "http://";
  if (!url.starts_with(kScheme)) return false;
  url.remove_prefix(kScheme.size());
  const auto slash = url.find('/');
  // Without a slash the position is npos, so substr takes all that is left, and the path becomes
  // "/".
  const std::string_view authority = url.substr(0, slash);
  path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  const auto colon = authority.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == authority.size()) return false;
  host = std::string(authority.substr(0, colon));
  port = std::string(authority.substr(colon + 1));
  return true;
}

}  // namespace

std::string Options::target(std::uint64_t n) const {
  // The remainder needs at least one path, which parse_options ensures before it returns options.
  // With two paths, request 5 takes paths[1].
  std::string t = paths[n % paths.size()];
  if (unique) {
    // A path that already has a query gets "&": request 5 on "/a?x=1" becomes "/a?x=1&_t=5".
    t += t.find('?') == std::string::npos ? "?_t=" : "&_t=";
    t += std::to_string(n);
  }
  return t;
}

const std::string* Options::body(std::uint64_t n) const {
  // The pointer leads into `bodies`, so it holds only while these options live and the list is
  // unchanged. Null means that no bodies were given.
  return bodies.empty() ? nullptr : &bodies[n % bodies.size()];
}

Parsed parse_options(int argc, const char* const* argv) {
  Options o;
  auto fail = [](std::string message) {
    // The reason goes before the usage text: main takes a message that starts with "usage" for an
    // answer to --help and exits with 0.
    return Parsed{std::nullopt, std::move(message) + "\n" + kUsage};
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return {std::nullopt, kUsage};
    if (arg == "--unique") {
      o.unique = true;
      continue;
    }
    // An option that takes a value must stand both here and in the chain below: missing here it is
    // refused as unknown, missing there its value is silently dropped.
    constexpr std::string_view kValued[] = {"--url",  "--path",         "-c",       "-t",
                                            "--rate", "--duration",     "--warmup", "--steps",
                                            "-H",     "--max-rate-p99", "--method", "--bodies"};
    if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued))
      return fail("unknown option " + std::string(arg));
    if (i + 1 >= argc) return fail(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    if (arg == "--url") {
      std::string host, port, path;
      if (!split_url(value, host, port, path))
        return fail("not an http://HOST:PORT address: " + std::string(value));
      if (!o.port.empty() && (host != o.host || port != o.port))
        return fail("every --url must name the same host");
      o.host = host;
      o.port = port;
      o.paths.push_back(path);
    } else if (arg == "--path") {
      if (!value.starts_with('/')) return fail("--path must start with /");
      o.paths.emplace_back(value);
    } else if (arg == "-c") {
      // The value is written straight into the options, even one that is then refused; fail()
      // returns none of them, so it does not reach the caller.
      if (!whole(value, o.connections) || o.connections < 1)
        return fail("-c expects a positive number");
    } else if (arg == "-t") {
      if (!whole(value, o.threads) || o.threads < 1) return fail("-t expects a positive number");
    } else if (arg == "--rate") {
      if (!number(value, o.rate) || o.rate < 0) return fail("--rate expects requests per second");
    } else if (arg == "--duration") {
      if (!number(value, o.duration_seconds) || o.duration_seconds <= 0)
        return fail("--duration expects seconds");
    } else if (arg == "--warmup") {
      if (!number(value, o.warmup_seconds) || o.warmup_seconds < 0)
        return fail("--warmup expects seconds");
    } else if (arg == "--max-rate-p99") {
      double limit = 0;
      if (!number(value, limit) || limit <= 0) return fail("--max-rate-p99 expects milliseconds");
      o.p99_limit_ms = limit;
    } else if (arg == "--steps") {
      if (!whole(value, o.steps) || o.steps < 0) return fail("--steps expects a number");
    } else if (arg == "-H") {
      // Only the first colon splits, so a value may hold others: "X-From: a:80" gives "a:80".
      const auto colon = value.find(':');
      if (colon == std::string_view::npos || colon == 0) return fail("-H expects 'Name: value'");
      std::string_view v = value.substr(colon + 1);
      while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
      o.headers.emplace_back(std::string(value.substr(0, colon)), std::string(v));
    } else if (arg == "--method") {
      o.method = std::string(value);
    } else if (arg == "--bodies") {
      std::ifstream in{std::string(value)};
      if (!in) return fail("cannot read " + std::string(value));
      // Empty lines are skipped, so a trailing blank line does not take a turn as an empty body.
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) o.bodies.push_back(std::move(line));
      if (o.bodies.empty()) return fail(std::string(value) + " holds no body");
    }
  }
  // --path alone leaves the port empty, so at least one --url has to name the host.
  if (o.paths.empty() || o.port.empty()) return fail("--url is required");
  if (o.p99_limit_ms && o.rate <= 0) return fail("--max-rate-p99 needs a starting --rate");
  return {std::move(o), {}};
}

}  // namespace vorn::loadgen
