/*
 * Exercises tokens and one-time codes against a real SQLite file, along with two behaviours of the
 * user store: unique emails and rollback. The fixture gives each test its own directory and a
 * migrated database holding one user, to whom the issued secrets belong. Tests lease a connection
 * from the pool and build their repositories on it.
 */
#include "store/credentials.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <thread>

#include "store/users.hpp"

namespace vorn::store {
namespace {

namespace fs = std::filesystem;

class CredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    // The process id and test name keep tests running in parallel processes from sharing a file;
    // leftovers under the same name are cleared first.
    dir = fs::temp_directory_path() /
          ("vorn-store-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Four connections let the four threads of the concurrency test each hold one at the same
    // time.
    db = std::make_unique<Database>(dir / "test.sqlite3", 4);
    auto c = db->acquire();
    user_id = UserRepository(*c).create({"Ana", "ana@example.com", "hash", "pt-BR", "#fff", {}}).id;
  }
  void TearDown() override {
    // The database goes first, because its destructor still checkpoints the log into the file.
    db.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<Database> db;
  std::int64_t user_id = 0;
};

TEST_F(CredentialsTest, TokensAreStoredOnlyAsDigests) {
  auto c = db->acquire();
  CredentialRepository creds(*c);
  const std::string token = creds.issue_token(user_id, 3600);
  EXPECT_EQ(creds.user_of_token(token), user_id);
  EXPECT_FALSE(creds.user_of_token(token + "x"));
  EXPECT_FALSE(creds.user_of_token(""));
  // Looks for the clear token in the digest column, where a match would mean it had been written
  // unhashed.
  auto q = c->query("SELECT COUNT(*) FROM access_tokens WHERE token_hash = ?", token);
  ASSERT_TRUE(q->step());
  EXPECT_EQ(q->int64(0), 0) << "the clear token must not be stored";
  // Ends the select before the same connection deletes the token.
  q.reset();
  creds.revoke_token(token);
  EXPECT_FALSE(creds.user_of_token(token));
}

TEST_F(CredentialsTest, ExpiredTokensAndCodesAreRefused) {
  auto c = db->acquire();
  CredentialRepository creds(*c);
  // A lifetime of -1 sets expires_at one second before the time of issue, so expiry is tested
  // without waiting.
  EXPECT_FALSE(creds.user_of_token(creds.issue_token(user_id, -1)));
  EXPECT_FALSE(creds.redeem_code(
      creds.issue_code(user_id, CodePurpose::kPasswordReset, "ana@example.com", -1),
      CodePurpose::kPasswordReset));
}

TEST_F(CredentialsTest, CodesAreSingleUsePerPurposeAndReplaceEarlierOnes) {
  auto c = db->acquire();
  CredentialRepository creds(*c);
  const std::string first =
      creds.issue_code(user_id, CodePurpose::kEmailVerification, "ana@example.com", 60);
  const std::string second =
      creds.issue_code(user_id, CodePurpose::kEmailVerification, "ana@example.com", 60);
  EXPECT_FALSE(creds.redeem_code(first, CodePurpose::kEmailVerification))
      << "replaced by the second";
  // This refusal must also leave the code unspent, since the next call redeems it under the right
  // purpose.
  EXPECT_FALSE(creds.redeem_code(second, CodePurpose::kPasswordReset)) << "other purpose";
  const auto redeemed = creds.redeem_code(second, CodePurpose::kEmailVerification);
  ASSERT_TRUE(redeemed);
  EXPECT_EQ(redeemed->user_id, user_id);
  EXPECT_EQ(redeemed->email, "ana@example.com");
  EXPECT_FALSE(creds.redeem_code(second, CodePurpose::kEmailVerification)) << "already used";
}

TEST_F(CredentialsTest, ConcurrentRedemptionsSucceedOnce) {
  std::string code;
  {
    // The lease ends with this block, which puts the connection back in the pool for the threads.
    auto c = db->acquire();
    code = CredentialRepository(*c).issue_code(user_id, CodePurpose::kPasswordReset, "a@b.c", 60);
  }
  std::atomic<int> successes = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      auto c = db->acquire();
      if (CredentialRepository(*c).redeem_code(code, CodePurpose::kPasswordReset)) ++successes;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(successes.load(), 1);
}

TEST_F(CredentialsTest, UniqueEmailAndRollbackLeaveNothingHalfWritten) {
  auto c = db->acquire();
  UserRepository users(*c);
  // The fixture's user already has this address, so the second insert must fail.
  EXPECT_THROW(users.create({"Dup", "ana@example.com", "h", {}, "#000", {}}), DatabaseError);
  {
    Transaction tx(*c);
    users.create({"Bia", "bia@example.com", "h", {}, "#000", {}});
    // No commit: leaving the scope rolls back.
  }
  EXPECT_FALSE(users.by_email("bia@example.com"));
  // Hostile text is data, never SQL.
  const auto odd =
      users.create({"x'); DROP TABLE users;--", "odd@example.com", "h", {}, "#000", {}});
  // Reading the name back unchanged shows that it was bound as a value, and the lookup after it
  // that the users table survived.
  EXPECT_EQ(users.by_id(odd.id)->name, "x'); DROP TABLE users;--");
  EXPECT_TRUE(users.by_email("ana@example.com"));
}

}  // namespace
}  // namespace vorn::store
