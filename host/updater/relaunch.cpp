/*
 * Starts the installed program again, either by replacing this process or as a child on trial. For
 * a trial, run_trial makes a socket pair, passes one end's number to the child in an environment
 * variable and waits on the other end. In the new program, TrialReport takes that number and
 * confirm() sends one byte. A byte means success; a closed socket or a timeout means failure, and
 * the child is then ended.
 */
#include "relaunch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

namespace vorn::updater {
namespace {

std::string errno_text(int error) { return std::generic_category().message(error); }

// The result points into `arguments` and `name`, so both must outlive it unchanged. With no
// arguments, the program path serves as argv[0].
std::vector<char*> argv_of(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, std::string& name) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  name = program.string();
  if (arguments.empty()) argv.push_back(name.data());
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Ends a child that failed its trial: asked first, forced after a grace period.
void end_child(pid_t child) {
  // A child that has already exited is reaped here, and no signal is sent.
  if (waitpid(child, nullptr, WNOHANG) == child) return;
  kill(child, SIGTERM);
  // Thirty waits of 100 ms give the child about three seconds to exit after SIGTERM.
  for (int i = 0; i < 30; ++i) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace

Status relaunch(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::string name;
  auto argv = argv_of(program, arguments, name);
  execv(program.c_str(), argv.data());
  // Reached only when execv fails, as success does not return.
  return Error{"cannot start " + program.string() + ": " + errno_text(errno)};
}

Result<TrialOutcome> run_trial(const Trial& trial, std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return TrialOutcome::kFailed;
  };
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    return Error{"cannot start the new version: " + errno_text(errno)};
  }
  // Everything the child needs is prepared here: after fork only async-signal-safe calls.
  std::string name;
  auto argv = argv_of(trial.program, trial.arguments, name);
  // The number stays valid in the child because fork copies descriptors under the same numbers.
  const std::string variable = std::string(kTrialEnvironment) + "=" + std::to_string(sockets[1]);
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    // Drops an inherited value, so that the child sees just the new one.
    if (std::string_view(*entry).starts_with(std::string(kTrialEnvironment) + "=")) continue;
    envp.push_back(*entry);
  }
  envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    close(sockets[0]);
    close(sockets[1]);
    return Error{"cannot start the new version: " + errno_text(error)};
  }
  if (child == 0) {
    close(sockets[0]);
    fcntl(sockets[1], F_SETFD, 0);  // the one descriptor the new program keeps
    execve(trial.program.c_str(), argv.data(), envp.data());
    // Skips the exit handlers and stream buffers copied from the parent. The socket closes too, so
    // the parent sees a failed trial.
    _exit(127);
  }
  // While the parent held this end open, a child's death would not show as end of stream, and the
  // wait would run to its limit.
  close(sockets[1]);

  pollfd waiting{sockets[0], POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&waiting, 1, static_cast<int>(trial.patience.count()));
  } while (ready < 0 && errno == EINTR);
  char report = 0;
  // The socket is ready on a byte or on closing: read gives 1 for a report and 0 when the child
  // has gone.
  const ssize_t got = ready > 0 ? read(sockets[0], &report, 1) : -1;
  close(sockets[0]);
  if (got == 1) return TrialOutcome::kConfirmed;
  end_child(child);
  if (ready == 0) return fail("the new version did not start within the allowed time");
  return fail("the new version ended before its interface answered");
}

std::optional<TrialReport> TrialReport::from_environment() {
  const std::string name(kTrialEnvironment);
  const char* text = std::getenv(name.c_str());
  if (!text) return std::nullopt;
  const std::string_view value(text);
  int fd = -1;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fd);
  // Removed before the value is checked, so that even a malformed one is not passed on to
  // children.
  unsetenv(name.c_str());
  // The whole text must be a number, so "7x" is refused, and 0 to 2 are the standard streams.
  if (error != std::errc() || end != value.data() + value.size() || fd < 3) return std::nullopt;
  // Also fails when the number is not an open descriptor.
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return std::nullopt;
  return TrialReport(fd);
}

// The source is set to -1, meaning no socket, so that only one object closes it.
TrialReport::TrialReport(TrialReport&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TrialReport& TrialReport::operator=(TrialReport&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

TrialReport::~TrialReport() {
  // Going away unconfirmed closes the socket, which the waiting side reads as a failure.
  if (fd_ >= 0) close(fd_);
}

bool TrialReport::confirm() {
  if (fd_ < 0) return false;
  const char report = 1;
  // MSG_NOSIGNAL turns a vanished receiver into an error instead of a SIGPIPE that would end this
  // process.
  const bool sent = send(fd_, &report, 1, MSG_NOSIGNAL) == 1;
  close(fd_);
  // The report can be sent once; a further call returns false.
  fd_ = -1;
  return sent;
}

}  // namespace vorn::updater
