#include "store/database.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

}  // namespace
}  // namespace vorn::store
