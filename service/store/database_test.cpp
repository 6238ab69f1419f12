#include "store/database.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "store/organisations.hpp"
#include "store/users.hpp"

namespace vorn::store {
namespace {

namespace fs = std::filesystem;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vorn-database-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "test.sqlite3";
  }
  void TearDown() override { fs::remove_all(dir); }

  // A database with enough users to span many pages, closed (and checkpointed) again.
  void fill() {
    Database db(file, 1);
    auto c = db.acquire();
    Transaction tx(*c);
    UserRepository users(*c);
    for (int i = 0; i < 400; ++i) {
      users.create({"User " + std::to_string(i) + std::string(200, 'x'),
                    "u" + std::to_string(i) + "@example.com",
                    "hash",
                    "pt-BR",
                    "#fff",
                    {}});
    }
    tx.commit();
  }

  fs::path dir;
  fs::path file;
};

TEST_F(DatabaseTest, RefusesToOpenAFileWithADamagedPage) {
  fill();
  ASSERT_EQ(fs::file_size(file) % 4096, 0u);
  ASSERT_GT(fs::file_size(file), 20u * 4096);
  {
    // Garbage over a page in the middle of the users table, as a torn disk write leaves it.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(10 * 4096);
    const std::string garbage(4096, '\x5a');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  try {
    Database db(file, 1);
    FAIL() << "a damaged database was opened";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("backup"), std::string::npos) << message;
  }
}

TEST_F(DatabaseTest, RefusesAFileThatIsNotADatabase) {
  std::ofstream(file) << std::string(8192, 'n');
  EXPECT_THROW(Database(file, 1), std::runtime_error);
}

TEST_F(DatabaseTest, ARowMissingAfterItsInsertIsAnErrorNotACrash) {
  Database db(file, 1);
  auto c = db.acquire();
  // Something outside the service removes each new row at once.
  c->exec(
      "CREATE TRIGGER vanish_user AFTER INSERT ON users BEGIN "
      "DELETE FROM users WHERE id = NEW.id; END");
  c->exec(
      "CREATE TRIGGER vanish_enterprise AFTER INSERT ON enterprises BEGIN "
      "DELETE FROM enterprises WHERE id = NEW.id; END");
  EXPECT_THROW(UserRepository(*c).create({"Ana", "ana@example.com", "hash", {}, "#fff", {}}),
               DatabaseError);
  c->exec("DROP TRIGGER vanish_user");
  const auto owner = UserRepository(*c).create({"Bia", "bia@example.com", "hash", {}, "#fff", {}});
  EXPECT_THROW(
      OrganisationRepository(*c).create({"Org", "", "", std::nullopt, "#fff", owner.id, true}),
      DatabaseError);
}

// Writers on several threads, each reading a counter and writing it back plus one inside its
// transaction, some giving up half-way (rolled back): every committed one lands exactly once and
// a rolled-back or failed one leaves the way free for the next.
TEST_F(DatabaseTest, TransactionsOfManyThreadsLandOneAfterAnother) {
  Database db(file, 4);
  {
    auto c = db.acquire();
    c->exec("CREATE TABLE counter (n INTEGER NOT NULL)");
    c->run("INSERT INTO counter (n) VALUES (0)");
  }
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&db, t] {
      for (int round = 0; round < kRounds; ++round) {
        auto c = db.acquire();
        Transaction tx(*c);
        auto q = c->query("SELECT n FROM counter");
        const std::int64_t n = q->step() ? q->int64(0) : -1;
        q.reset();
        c->run("UPDATE counter SET n = ?", n + 1);
        if ((round + t) % 5 == 0) continue;  // rolled back
        if ((round + t) % 7 == 0) {
          EXPECT_THROW(c->exec("INSERT INTO missing_table VALUES (1)"), DatabaseError);
          continue;
        }
        tx.commit();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  int expected = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round)
      expected += ((round + t) % 5 != 0 && (round + t) % 7 != 0) ? 1 : 0;
  }
  auto c = db.acquire();
  auto q = c->query("SELECT n FROM counter");
  ASSERT_TRUE(q->step());
  EXPECT_EQ(q->int64(0), expected);
}

// Commits only tell the checkpointer: the log still reaches the database file, on its thread,
// while the database is open (the file grows by the pages the log held).
TEST_F(DatabaseTest, ALongLogIsCopiedIntoTheDatabaseFileWhileItIsOpen) {
  Database db(file, 2);
  const auto before = fs::file_size(file);
  {
    auto c = db.acquire();
    c->exec("CREATE TABLE blobs (b BLOB NOT NULL)");
    Transaction tx(*c);
    for (int i = 0; i < 1500; ++i) c->run("INSERT INTO blobs (b) VALUES (zeroblob(4000))");
    tx.commit();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::file_size(file) < before + 1500u * 4000u &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(fs::file_size(file), before + 1500u * 4000u);
}

}  // namespace
}  // namespace vorn::store
