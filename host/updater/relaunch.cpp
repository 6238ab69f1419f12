#include "relaunch.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vorn::updater {

Status relaunch(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  std::string name = program.string();
  if (arguments.empty()) argv.push_back(name.data());
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  return Error{"cannot start " + program.string() + ": " + std::generic_category().message(errno)};
}

}  // namespace vorn::updater
