#pragma once
// Outgoing mail: one file per message in the outbox directory, plus a log line. A delivery agent
// (or a developer) picks the files up from there.
#include <filesystem>
#include <string>

namespace vorn::auth {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

class Outbox {
 public:
  explicit Outbox(std::filesystem::path directory);
  // Writes the message atomically (temporary file, then rename); answers the file's path.
  std::filesystem::path send(const Mail& mail);
  const std::filesystem::path& directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
};

}  // namespace vorn::auth
