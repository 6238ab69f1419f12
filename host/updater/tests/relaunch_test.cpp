/*
 * Checks that relaunch swaps the calling process for another program, running it in a forked child
 * so that the test runner survives.
 */
#include "relaunch.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

// Runs relaunch in a child process and answers its exit code.
int exit_code_of_relaunch(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    const auto status = relaunch(program, arguments);
    // Reached only when relaunch returns, which means it failed; 90 marks the expected error
    // prefix.
    _exit(status.error().find("cannot start") == 0 ? 90 : 91);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Relaunch, ReplacesTheProcessWithTheInstalledProgram) {
  testing::TempDir dir;
  const auto program = dir.path() / "vorn";
  // The script exits with its first argument, so 7 also proves that arguments arrive.
  testing::write_file(program, "#!/bin/sh\nexit $1\n", 0755);
  EXPECT_EQ(exit_code_of_relaunch(program, {"vorn", "7"}), 7);
  EXPECT_EQ(exit_code_of_relaunch(dir.path() / "missing", {"vorn"}), 90);
}

}  // namespace
}  // namespace vorn::updater
