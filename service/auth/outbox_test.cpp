/*
 * Sends six mails to an outbox in a temporary directory, then reads the files back from disk.
 * Sorting the paths must give the sending order, so the first five files are matched to the
 * numbered mails and the last one to the mail with line breaks in its headers.
 */
#include "auth/outbox.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace vorn::auth {
namespace {

namespace fs = std::filesystem;

TEST(Outbox, OneFilePerMailInSendingOrderWithSafeHeaders) {
  ASSERT_GE(sodium_init(), 0);
  // The process id keeps test runs going on at once out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("vorn-outbox-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Outbox outbox(dir);
  for (int i = 0; i < 5; ++i) {
    outbox.send({"ana@example.com", "Assunto " + std::to_string(i), "Corpo " + std::to_string(i)});
  }
  outbox.send({"ana@example.com\r\nBcc: eve@example.com", "Oi\nX-Injected: 1", "corpo"});

  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(dir)) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 6u) << "no temporary files remain";
  for (int i = 0; i < 5; ++i) {
    std::ifstream in(files[static_cast<std::size_t>(i)]);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Subject: Assunto " + std::to_string(i) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nCorpo " + std::to_string(i)), std::string::npos);
  }
  std::ifstream in(files.back());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The text "Bcc:" is still in the file, after a space on the To line; only at the start of a
  // line would it be a header of its own.
  EXPECT_EQ(text.find("\nBcc:"), std::string::npos);
  EXPECT_EQ(text.find("\nX-Injected:"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::auth
