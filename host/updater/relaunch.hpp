// Starting the installed program again after an update: in place of the running one, or as a
// trial that must report back before the kept previous version may go.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace vorn::updater {

// Replaces the running process with `program`, passing `arguments` (argv[0] first). Returns only
// when that fails. After an install the running image lives in "<dir>.previous", so the path
// must be the installed one (Updater::installed_executable()), never /proc/self/exe.
Status relaunch(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The environment variable that hands a trial start the socket it reports on.
inline constexpr std::string_view kTrialEnvironment = "VORN_UPDATE_TRIAL_FD";

enum class TrialOutcome { kConfirmed, kFailed };

struct Trial {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // argv[0] first
  // How long the new version has to start and confirm.
  std::chrono::milliseconds patience{std::chrono::seconds(90)};
};

// Starts `trial.program` as a child holding a report socket and waits until it confirms (it then
// keeps running on its own), exits or runs out of patience (it is then ended). `why` gets the
// reason of a failure.
Result<TrialOutcome> run_trial(const Trial& trial, std::string* why = nullptr);

// The started program's side: the report socket taken from the environment (the variable is
// removed and the socket kept from further children). confirm() sends the one-byte report.
class TrialReport {
 public:
  static std::optional<TrialReport> from_environment();
  TrialReport(TrialReport&& other) noexcept;
  TrialReport& operator=(TrialReport&& other) noexcept;
  TrialReport(const TrialReport&) = delete;
  TrialReport& operator=(const TrialReport&) = delete;
  ~TrialReport();

  // False when the waiting side is gone (it gave up): the new version is not confirmed.
  bool confirm();

 private:
  explicit TrialReport(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vorn::updater
