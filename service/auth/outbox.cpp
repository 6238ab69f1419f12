#include "auth/outbox.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/crypto.hpp"
#include "core/log.hpp"
#include "core/private_files.hpp"
#include "core/time.hpp"

namespace vorn::auth {
namespace {
// Header values never carry line breaks, whatever the caller passes.
std::string header_safe(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return value;
}
}  // namespace

Outbox::Outbox(std::filesystem::path directory) : directory_(std::move(directory)) {
  files::make_private_directory(directory_);
}

std::filesystem::path Outbox::send(const Mail& mail) {
  const std::int64_t now = clock::now_seconds();
  // Names sort in sending order: milliseconds, then a per-process sequence number.
  static std::atomic<std::uint64_t> sequence{0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "%013lld-%06llu-", static_cast<long long>(ms),
                static_cast<unsigned long long>(++sequence % 1000000));
  const std::string name = prefix + crypto::to_hex(crypto::random_bytes(4)) + ".eml";
  const auto final_path = directory_ / name;
  // The body holds working sign-in and reset links: the file is the service user's alone.
  files::write_private_file(
      final_path, "To: " + header_safe(mail.to) + "\r\n" + "From: Vorn <no-reply@vorn.local>\r\n" +
                      "Subject: " + header_safe(mail.subject) + "\r\n" +
                      "Date: " + clock::iso8601(now) + "\r\n" +
                      "Content-Type: text/plain; charset=utf-8\r\n\r\n" + mail.body);
  log::info("mail: \"" + header_safe(mail.subject) + "\" to " + header_safe(mail.to) + " -> " +
            final_path.filename().string());
  return final_path;
}

}  // namespace vorn::auth
