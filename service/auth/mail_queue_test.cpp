#include "auth/mail_queue.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application_fixture.hpp"
#include "core/time.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class MailQueueTest : public testing::ApplicationFixture {};

TEST_F(MailQueueTest, ACommittedChangeAnswersSuccessWhileTheOutboxFailsAndItsMailFollowsLater) {
  const std::string owner = sign_in("demo@vorn.local");
  const auto mine = call("GET", "/api/enterprise/user?user_id=" + std::to_string(user_ids[owner]),
                         nullptr, owner);
  ASSERT_EQ(mine.status, 200);
  const auto demo_id = mine.body["enterprises"][0]["id"].get<std::int64_t>();

  // A file where the outbox directory was: every mail write fails, even for root.
  const fs::path outbox = dir / "data" / "outbox";
  fs::remove_all(outbox);
  std::ofstream(outbox) << "not a directory";

  EXPECT_EQ(call("POST", "/api/user",
                 {{"name", "Ana"}, {"email", "ana@example.com"}, {"password", kDemoPassword}})
                .status,
            201);
  // Known and unknown addresses get the same answer, whatever happens to the mail.
  const auto known = call("POST", "/api/auth/reset-password", {{"email", "ana@example.com"}});
  const auto unknown = call("POST", "/api/auth/reset-password", {{"email", "ghost@example.com"}});
  EXPECT_EQ(known.status, 200);
  EXPECT_EQ(known.status, unknown.status);
  EXPECT_EQ(known.raw.body, unknown.raw.body);
  EXPECT_EQ(call("DELETE", "/api/enterprise/" + std::to_string(demo_id), nullptr, owner).status,
            200);

  // The mails wait in the database until the outbox works again.
  fs::remove(outbox);
  auth::Outbox repaired(outbox);
  auth::MailQueue queue(app->database(), repaired);
  EXPECT_EQ(queue.waiting(), 3);
  EXPECT_EQ(queue.retry_due(clock::now_seconds()), 0) << "the next attempt is not due yet";
  EXPECT_EQ(queue.retry_due(clock::now_seconds() + 3600), 3);
  EXPECT_EQ(queue.waiting(), 0);
  EXPECT_NE(newest_mail_to("ana@example.com").find("/reset-password?token="), std::string::npos);
  EXPECT_NE(newest_mail_to("demo@vorn.local").find("/recover-enterprise/"), std::string::npos);
}

}  // namespace
}  // namespace vorn
