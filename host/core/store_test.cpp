/*
 * Tests the store service against real files in a temporary directory, with time and events under
 * the test's control. The fixture's scheduler only queues tasks, and run_timers fires them by
 * hand, so debouncing is checked without waiting. Its listener records each change as a JSON
 * object for comparison. Most checks compare three views: what the service returns, what the
 * listener saw and what file_json finds on disk. The last two tests cover the atomic file writer
 * and the command layer on top of the service.
 */
#include "core/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/dispatcher.hpp"
#include "core/services/services.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Services made here capture the fixture by pointer. As locals of a test body they are destroyed
// before TearDown, so the save in their destructor still finds the directory.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run in parallel out of each other's directory.
    dir_ = fs::temp_directory_path() /
           ("vorn-store-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call builds a fresh service over the same directory, which is how a restart is imitated.
  // Ids go on counting across services: the first load gets 7, a load in a second service 8.
  std::unique_ptr<StoreService> service() {
    return std::make_unique<StoreService>(
        dir_, [this] { return next_rid_++; },
        [this](std::chrono::milliseconds, std::function<void()> task) {
          // The delay is dropped: a task waits here until run_timers, whatever the store asked
          // for.
          timers_.push_back(std::move(task));
        },
        [this](std::int64_t rid, const std::string& key, const json& value, bool exists) {
          changes_.push_back(
              {{"resourceId", rid}, {"key", key}, {"value", value}, {"exists", exists}});
        });
  }
  void run_timers() {
    // The list is taken out first, so a task that schedules another one adds to the fresh list and
    // does not disturb the loop.
    auto due = std::move(timers_);
    timers_.clear();
    for (auto& task : due) task();
  }
  // Reads the disk, not the store's memory, so it shows only what has really been saved. Broken
  // JSON throws and fails the test.
  json file_json(const std::string& name) { return json::parse(*read_file(dir_ / name)); }

  fs::path dir_;
  std::int64_t next_rid_ = 7;
  std::vector<std::function<void()>> timers_;
  std::vector<json> changes_;
};

TEST_F(StoreTest, LoadCreatesAnEmptyStoreWhenAbsent) {
  auto stores = service();
  auto rid = stores->load("vorn-app.json", {{"autoSave", true}});
  ASSERT_TRUE(rid.ok()) << rid.error();
  EXPECT_EQ(*rid, 7);
  // Auto-save has not fired, so this file comes from load itself.
  EXPECT_EQ(file_json("vorn-app.json"), json::object());
  EXPECT_EQ(stores->get(*rid)->size(), 0u);
  // The same name again is the same open store.
  EXPECT_EQ(*stores->load("vorn-app.json", json::object()), 7);
  EXPECT_EQ(stores->find("vorn-app.json"), 7);
  EXPECT_EQ(stores->find("other.json"), std::nullopt);
}

TEST_F(StoreTest, RoundTripThroughTheFile) {
  {
    auto stores = service();
    // With auto-save off, only the explicit save below can put the values on disk before the scope
    // ends.
    const auto rid = *stores->load("vorn-app.json", {{"autoSave", false}});
    ASSERT_TRUE(stores->set(rid, "install_id", "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b").ok());
    ASSERT_TRUE(stores->set(rid, "nested", {{"a", {1, 2, 3}}}).ok());
    ASSERT_TRUE(stores->get(rid)->save().ok());
  }
  // The first service is gone, so the values below can only come from the file.
  auto stores = service();
  const auto rid = *stores->load("vorn-app.json", json::object());
  Store& store = *stores->get(rid);
  EXPECT_EQ(store.get("install_id"), json("1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b"));
  EXPECT_EQ(store.get("nested"), json({{"a", {1, 2, 3}}}));
  EXPECT_EQ(store.get("missing"), std::nullopt);
  // Sorted by key, not by the order of setting.
  EXPECT_EQ(store.keys(), json({"install_id", "nested"}));
  EXPECT_EQ(store.entries().size(), 2u);
}

TEST_F(StoreTest, AutoSaveWritesAfterTheLastChangeOfABurst) {
  auto stores = service();
  const auto rid = *stores->load("vorn-app.json", {{"autoSave", true}});
  ASSERT_TRUE(stores->set(rid, "a", 1).ok());
  ASSERT_TRUE(stores->set(rid, "b", 2).ok());
  EXPECT_EQ(file_json("vorn-app.json"), json::object());  // not yet
  // Debouncing does not cancel timers: both changes queued one, and the first finds its generation
  // outdated when it runs.
  EXPECT_EQ(timers_.size(), 2u);
  run_timers();
  EXPECT_EQ(file_json("vorn-app.json"), json({{"a", 1}, {"b", 2}}));
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_EQ(changes_[1], json({{"resourceId", rid}, {"key", "b"}, {"value", 2}, {"exists", true}}));

  bool existed = false;
  ASSERT_TRUE(stores->erase(rid, "a", &existed).ok());
  EXPECT_TRUE(existed);
  // An erased key is announced with a null value, and only `exists` tells it from a key set to
  // null.
  EXPECT_EQ(changes_.back(),
            json({{"resourceId", rid}, {"key", "a"}, {"value", nullptr}, {"exists", false}}));
}

// "store://change" follows every change of a key, whatever command made it.
TEST_F(StoreTest, ClearResetAndReloadAnnounceEachChangedKey) {
  auto stores = service();
  // No file exists yet, so the store begins with the defaults as its data: theme "light" and kept
  // 1.
  const auto rid = *stores->load(
      "vorn-app.json", {{"autoSave", false}, {"defaults", {{"theme", "light"}, {"kept", 1}}}});
  const auto change = [&](const char* key, const json& value, bool exists) {
    return json({{"resourceId", rid}, {"key", key}, {"value", value}, {"exists", exists}});
  };
  ASSERT_TRUE(stores->set(rid, "theme", "dark").ok());
  ASSERT_TRUE(stores->set(rid, "install_id", "x").ok());

  changes_.clear();
  ASSERT_TRUE(stores->reset(rid).ok());  // back to the defaults; "kept" did not change
  // Before the reset the store held install_id "x", kept 1 and theme "dark". Keys are compared in
  // sorted order, so the vanished install_id comes ahead of the changed theme.
  EXPECT_EQ(changes_, (std::vector<json>{change("install_id", nullptr, false),
                                         change("theme", "light", true)}));

  ASSERT_TRUE(stores->set(rid, "install_id", "y").ok());
  // Saved first, so the file replaced next differs from memory in just install_id and "new".
  ASSERT_TRUE(stores->get(rid)->save().ok());
  write_file_atomically(
      dir_ / "vorn-app.json",
      json({{"theme", "light"}, {"kept", 1}, {"install_id", "z"}, {"new", true}}).dump());
  changes_.clear();
  ASSERT_TRUE(stores->reload(rid).ok());
  // The changed key comes from the pass over the old data, the added one from the pass over the
  // new data. The two equal keys stay silent.
  EXPECT_EQ(changes_,
            (std::vector<json>{change("install_id", "z", true), change("new", true, true)}));

  changes_.clear();
  ASSERT_TRUE(stores->clear(rid).ok());
  // install_id, kept, new and theme, each announced as gone.
  EXPECT_EQ(changes_.size(), 4u);
  for (const auto& c : changes_) EXPECT_EQ(c["exists"], false) << c;
}

TEST_F(StoreTest, UnsavedChangesAreWrittenWhenTheServiceEnds) {
  {
    auto stores = service();
    const auto rid = *stores->load("vorn-app.json", {{"autoSave", 100}});
    // The queued timer is never run, so the write seen below is the destructor's flush.
    ASSERT_TRUE(stores->set(rid, "install_id", "x").ok());
  }
  EXPECT_EQ(file_json("vorn-app.json"), json({{"install_id", "x"}}));
}

TEST_F(StoreTest, CorruptFileFailsToLoadAndIsLeftIntact) {
  const std::string corrupt = "{\"install_id\": \"abc\", trailing garbage";
  // Three ways to fail: broken syntax, valid JSON that is not an object, and an empty file.
  for (const std::string content : {corrupt, std::string("[1, 2]"), std::string("")}) {
    std::ofstream(dir_ / "vorn-app.json", std::ios::trunc) << content;
    auto stores = service();
    auto rid = stores->load("vorn-app.json", {{"autoSave", true}});
    ASSERT_FALSE(rid.ok()) << content;
    EXPECT_NE(rid.error().find("not a valid JSON object"), std::string::npos);
    // Destroys the service, so the comparison below also proves that its final flush leaves the
    // refused file alone.
    stores.reset();
    EXPECT_EQ(*read_file(dir_ / "vorn-app.json"), content);
  }
}

TEST_F(StoreTest, NamesOutsideTheDataDirectoryAreRefused) {
  auto stores = service();
  // The third name starts inside the directory and climbs out later, so looking only at the first
  // part would miss it.
  for (const char* name : {"../escape.json", "/etc/passwd", "a/../../b.json", ""}) {
    EXPECT_FALSE(stores->load(name, json::object()).ok()) << name;
  }
  // Subdirectories are allowed, and the first save creates them.
  EXPECT_TRUE(stores->load("sub/dir/store.json", json::object()).ok());
  EXPECT_TRUE(fs::exists(dir_ / "sub/dir/store.json"));
}

TEST_F(StoreTest, UnknownResourceIdsAreErrors) {
  auto stores = service();
  EXPECT_EQ(stores->get(99), nullptr);
  EXPECT_FALSE(stores->set(99, "k", 1).ok());
  EXPECT_FALSE(stores->reload(99).ok());
}

TEST_F(StoreTest, AtomicWriteReplacesWholeFilesOnly) {
  const auto file = dir_ / "data.json";
  ASSERT_TRUE(write_file_atomically(file, "{\"v\":1}").ok());
  ASSERT_TRUE(write_file_atomically(file, "{\"v\":2}").ok());
  EXPECT_EQ(*read_file(file), "{\"v\":2}");
  // No temporary file is left beside it.
  std::size_t files = 0;
  // Counts every entry in the directory: one means that only data.json remains.
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);

  // When the write cannot complete, the old content stays.
  chmod(dir_.c_str(), 0500);
  // Root may write whatever the permission bits say, so the failure cannot be provoked when the
  // tests run as root.
  if (geteuid() != 0) {
    EXPECT_FALSE(write_file_atomically(file, "{\"v\":3}").ok());
    EXPECT_EQ(*read_file(file), "{\"v\":2}");
  }
  // Without write permission the next write and the removal in TearDown would fail.
  chmod(dir_.c_str(), 0700);
  ASSERT_TRUE(write_file_atomically(dir_ / "new/dir/data.json", "{}").ok());
}

TEST_F(StoreTest, CommandsAnswerThroughTheDispatcher) {
  auto stores = service();
  ResourceRegistry resources;
  CommandDispatcher dispatcher(PermissionTable::builtin());
  register_store_commands(dispatcher, *stores, resources);
  // Reading `reply` right after invoke relies on these commands answering before invoke returns.
  auto call = [&](const char* command, const json& args) {
    std::optional<Result<json>> reply;
    dispatcher.invoke("main", command, args, [&](Result<json> r) { reply = std::move(r); });
    return *reply;
  };
  const auto rid =
      call("plugin:store|load", {{"path", "vorn-app.json"}, {"options", {{"autoSave", true}}}});
  ASSERT_TRUE(rid.ok());
  // The reply is a pair of value and exists, so a missing key is [null, false] and not an error.
  EXPECT_EQ(*call("plugin:store|get", {{"rid", *rid}, {"key", "install_id"}}),
            json({nullptr, false}));
  EXPECT_TRUE(
      call("plugin:store|set", {{"rid", *rid}, {"key", "install_id"}, {"value", "id"}}).ok());
  EXPECT_EQ(*call("plugin:store|get", {{"rid", *rid}, {"key", "install_id"}}), json({"id", true}));
  EXPECT_TRUE(call("plugin:store|save", {{"rid", *rid}}).ok());
  EXPECT_EQ(file_json("vorn-app.json"), json({{"install_id", "id"}}));
  EXPECT_EQ(*call("plugin:store|length", {{"rid", *rid}}), 1);
  EXPECT_EQ(*call("plugin:store|get_store", {{"path", "vorn-app.json"}}), *rid);
  // An id that was never loaded is an error, unlike a missing key in an open store.
  EXPECT_FALSE(call("plugin:store|get", {{"rid", 4242}, {"key", "k"}}).ok());
  EXPECT_FALSE(call("plugin:store|set", {{"rid", *rid}, {"key", "k"}}).ok());  // no value
}

}  // namespace
}  // namespace vorn
