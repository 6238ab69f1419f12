/*
 * Drives Updater through check, download and install against a loopback server, and tests its
 * settings and event messages separately. The fixture signs a small archive and seeds an
 * installation whose program file reads "old", so a test can tell whether anything was replaced.
 * Tests choose the server's manifest with offer or by setting manifest_reply_, then build an
 * updater that holds the signer's public key. The handler reads that reply on the server's thread,
 * so tests change it only between requests.
 */
#include "updater.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::LoopbackServer;

// One loopback service playing the update endpoint and the download host.
class UpdaterFlow : public ::testing::Test {
 protected:
  UpdaterFlow()
      : server_([this](const LoopbackServer::Request& request) { return answer(request); }) {
    archive_ = testing::make_tar_gz({
        {"vorn", testing::ArchiveEntry::Kind::kFile, "#!/bin/sh\necho 1.1.0\n", 0755},
        {"share/version", testing::ArchiveEntry::Kind::kFile, "1.1.0"},
    });
    signature_ = signer_.sign(archive_);
    layout_ = {install_root_.path() / "vorn", "vorn"};
    testing::write_file(layout_.directory / "vorn", "old", 0755);
    // The marker is what lets this folder accept an update; one test removes it to provoke the
    // refusal.
    EXPECT_TRUE(mark_application_directory(layout_.directory));
  }

  LoopbackServer::Response answer(const LoopbackServer::Request& request) {
    if (request.path.starts_with("/api/desktop/updates/")) return manifest_reply_;
    if (request.path == "/download/stalled.tar.gz") {
      // Holds the reply back until the test is over: only a cancellation ends the wait early.
      std::unique_lock lock(release_mutex_);
      // The predicate covers a release that comes before the wait, and the limit keeps the server
      // thread from hanging if no release comes.
      release_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      return {200, std::string(archive_.begin(), archive_.end())};
    }
    if (request.path == "/download/vorn.tar.gz") {
      return {200, std::string(archive_.begin(), archive_.end())};
    }
    // Unknown paths end up here, which the missing-archive test relies on.
    return {404, "{\"message\":\"not found\"}"};
  }

  // Publishes a manifest for the running platform. The signature text is encoded in base64 once
  // more as a whole, and the URL points at the genuine archive, so a test varies only the version
  // and the signature; one that needs another URL overwrites it in the descriptor.
  void offer(const std::string& version, const std::string& signature_file) {
    manifest_reply_ = {200, json{{"version", version},
                                 {"notes", "Release notes"},
                                 {"pub_date", "2026-12-14T09:30:00Z"},
                                 {"platforms",
                                  {{platform_key(running_target()),
                                    {{"url", server_.url("/download/vorn.tar.gz")},
                                     {"signature", testing::base64(signature_file)}}}}}}
                                .dump()};
  }

  Updater make_updater(const std::string& public_key_file) {
    // The placeholders are filled in by check; with version 1.0.2 the path ends in the platform
    // key followed by "/1.0.2".
    auto updater = Updater::create({
        .endpoint = server_.url("/api/desktop/updates/{{target}}-{{arch}}/{{current_version}}"),
        .public_key = testing::base64(public_key_file),
        .current_version = "1.0.2",
        .layout = layout_,
    });
    EXPECT_TRUE(updater) << updater.error();
    return std::move(updater).value();
  }

  void release_stalled() {
    {
      // The flag changes under the mutex so that the waiter cannot test it, miss the notification
      // and then sleep until its time limit.
      std::lock_guard lock(release_mutex_);
      released_ = true;
    }
    release_.notify_all();
  }

  std::mutex release_mutex_;
  std::condition_variable release_;
  bool released_ = false;
  testing::TestSigner signer_;
  std::vector<std::uint8_t> archive_;
  std::string signature_;
  testing::TempDir install_root_;
  InstallLayout layout_;
  // Until a test makes an offer, the endpoint answers 204, meaning no update.
  LoopbackServer::Response manifest_reply_{204, ""};
  // Declared last so that it is destroyed first: its destructor joins the serving thread while the
  // members that answer reads still exist.
  LoopbackServer server_;
};

TEST_F(UpdaterFlow, NoContentMeansNoUpdate) {
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({{"X-Vorn-Install-Id", "install-1"}});
  // Two layers: the outer result says whether the check worked, the inner optional whether there
  // is something to install.
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(*found);
  const auto request = server_.requests().at(0);
  EXPECT_EQ(request.path, "/api/desktop/updates/" + platform_key(running_target()) + "/1.0.2");
  // The server stores header names in lower case, hence the spelling of the keys looked up here.
  EXPECT_EQ(request.headers.at("x-vorn-install-id"), "install-1");
  EXPECT_EQ(request.headers.at("accept"), "application/json");
}

TEST_F(UpdaterFlow, OffersOnlyNewerVersions) {
  auto updater = make_updater(signer_.public_key_file());
  const struct {
    const char* version;
    // The patch number decides before any pre-release tag, so 1.0.3-beta.1 beats 1.0.2, while
    // 1.0.2-rc.9 ranks below the finished 1.0.2. Build metadata does not count, so 1.0.2+rebuild
    // equals the running version.
    bool offered;
  } cases[] = {{"1.1.0", true},          {"1.0.3-beta.1", true}, {"1.0.2", false},
               {"1.0.2+rebuild", false}, {"1.0.2-rc.9", false},  {"0.9.0", false}};
  for (const auto& c : cases) {
    offer(c.version, signature_);
    auto found = updater.check({});
    ASSERT_TRUE(found) << c.version << ": " << found.error();
    EXPECT_EQ(found->has_value(), c.offered) << c.version;
  }
}

TEST_F(UpdaterFlow, DescribesTheOfferForThePage) {
  offer("1.1.0", signature_);
  auto found = make_updater(signer_.public_key_file()).check({});
  ASSERT_TRUE(found && *found);
  const json described = (*found)->to_json();
  EXPECT_EQ(described["version"], "1.1.0");
  EXPECT_EQ(described["currentVersion"], "1.0.2");
  EXPECT_EQ(described["date"], "2026-12-14T09:30:00Z");
  EXPECT_EQ(described["body"], "Release notes");
  // The raw manifest keeps its own field names, so the text shown as "body" is still "notes" in
  // here.
  EXPECT_EQ(described["rawJson"]["notes"], "Release notes");
}

TEST_F(UpdaterFlow, TellsThePageWhenThisInstallationCannotTakeTheUpdate) {
  offer("1.1.0", signature_);
  EXPECT_EQ(make_updater(signer_.public_key_file()).check({}).value()->to_json()["installable"],
            true);

  // The same program in a folder it shares with other files.
  fs::remove(layout_.directory / kApplicationMarker);
  testing::write_file(layout_.directory / "someone-elses.txt", "keep me");
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({});
  ASSERT_TRUE(found && *found);
  const json described = (*found)->to_json();
  EXPECT_EQ(described["installable"], false);
  EXPECT_NE(described["installRefusal"].get<std::string>().find("package manager"),
            std::string::npos);
  // The refusal concerns the folder and not the archive, so the download still succeeds; install
  // has to refuse by itself, with the same words the descriptor carried.
  auto archive = updater.download(**found, nullptr);
  ASSERT_TRUE(archive);
  const auto refused = updater.install(*archive);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), *(*found)->install_refusal);
  // A refused install must leave both the program and the foreign file as they were.
  EXPECT_EQ(testing::read_file(layout_.directory / "vorn"), "old");
  EXPECT_EQ(testing::read_file(layout_.directory / "someone-elses.txt"), "keep me");
}

TEST_F(UpdaterFlow, DoesNotOfferAgainTheVersionThatFailedToStartHere) {
  // Only the recorded version is held back: the comparison is for equality, so 1.1.1 is offered
  // below although 1.1.0 is not.
  ASSERT_TRUE(record_failed_update(layout_.directory, "1.1.0"));
  auto updater = make_updater(signer_.public_key_file());
  offer("1.1.0", signature_);
  auto found = updater.check({});
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(*found);
  offer("1.1.1", signature_);
  found = updater.check({});
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->version, "1.1.1");
}

TEST_F(UpdaterFlow, CancelEndsADownloadInFlight) {
  offer("1.1.0", signature_);
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({});
  ASSERT_TRUE(found && *found);
  (*found)->download_url = server_.url("/download/stalled.tar.gz");
  // The check above was the first request and the download is the second, so a count of two means
  // that the reply is now being held back.
  std::thread quitting([&] {
    // Cancelled once the request has reached the server.
    while (server_.requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    updater.cancel();
  });
  // Blocks this thread until the other one cancels, since the stalled path sends nothing before
  // its release.
  auto archive = updater.download(**found, nullptr);
  quitting.join();
  // Frees the server thread; without this its join in the fixture's teardown could wait out the
  // 20-second limit.
  release_stalled();
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error(), "cancelled");
  // Every later request is refused at once.
  auto later = updater.check({});
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "cancelled");
}

TEST_F(UpdaterFlow, ReportsEndpointFailures) {
  auto updater = make_updater(signer_.public_key_file());
  // A well-formed body does not help: any status outside 200 to 299 is an error, and the message
  // carries the number.
  manifest_reply_ = {500, "{}"};
  auto failed = updater.check({});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "the update endpoint answered with status 500");
  manifest_reply_ = {200, "{\"version\":\"1.1.0\",\"url\":\"https://x\"}"};
  EXPECT_FALSE(updater.check({}));
  EXPECT_FALSE(updater.check({{"X-Vorn-Install-Id", "a\r\nX-Evil: 1"}}));
}

TEST_F(UpdaterFlow, DownloadsVerifiesAndInstalls) {
  offer("1.1.0", signature_);
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({});
  ASSERT_TRUE(found && *found);

  std::vector<json> events;
  auto archive =
      updater.download(**found, [&](const DownloadEvent& e) { events.push_back(e.to_json()); });
  ASSERT_TRUE(archive) << archive.error();
  // At least one Started, one Progress and one Finished; the number of Progress events depends on
  // how the bytes arrive.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", archive_.size()}}}}));
  std::size_t received = 0;
  // Skips the first and last events, so with five events it visits 1, 2 and 3. The chunk sizes
  // must add up to the whole archive, however it was split.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, archive_.size());
  EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));

  ASSERT_TRUE(updater.install(*archive));
  EXPECT_EQ(testing::read_file(layout_.directory / "share/version"), "1.1.0");
  // The replaced installation is kept in the previous directory, with the old program intact.
  EXPECT_EQ(testing::read_file(previous_directory(layout_.directory) / "vorn"), "old");
  EXPECT_EQ(updater.installed_executable(), layout_.directory / "vorn");
}

TEST_F(UpdaterFlow, RefusesArchivesThatDoNotVerify) {
  const testing::TestSigner stranger;
  std::vector<std::uint8_t> tampered = archive_;
  // Flips one bit and keeps the length. The server goes on sending the genuine archive, so
  // signatures made over this copy are valid for other bytes only.
  tampered[tampered.size() / 2] ^= 0x20;
  const struct {
    const char* name;
    std::string signature;
    std::string error;
    bool fetched;  // a foreign key is known before any byte is fetched
  } cases[] = {
      {"another key", stranger.sign(archive_), std::string(kWrongKey), false},
      {"signature of other bytes", signer_.sign(tampered), std::string(kSignatureMismatch), true},
      {"legacy signature of other bytes", signer_.sign(tampered, /*legacy=*/true),
       std::string(kSignatureMismatch), true},
      {"forged trusted comment",
       [&] {
         // Same length, one letter changed: only the comment's own signature can tell.
         std::string forged = signature_;
         // Has to equal the default trusted comment of sign; otherwise find returns npos and
         // replace throws.
         const std::string_view comment = "trusted comment: timestamp:0 file:test";
         forged.replace(forged.find(comment), comment.size(),
                        "trusted comment: timestamp:9 file:test");
         return forged;
       }(),
       std::string(kSignatureMismatch), true},
  };
  auto updater = make_updater(signer_.public_key_file());
  for (const auto& c : cases) {
    offer("1.1.0", c.signature);
    auto found = updater.check({});
    ASSERT_TRUE(found && *found) << c.name;
    // Taken after the check, so any growth in the count comes from the download alone.
    const auto before = server_.requests().size();
    auto archive = updater.download(**found, nullptr);
    ASSERT_FALSE(archive) << c.name;
    EXPECT_EQ(archive.error(), c.error) << c.name;
    // A foreign key must fail without a request, while the other cases can be judged only once the
    // archive has been fetched.
    EXPECT_EQ(server_.requests().size() > before, c.fetched) << c.name;
  }
  EXPECT_EQ(testing::read_file(layout_.directory / "vorn"), "old");
}

TEST_F(UpdaterFlow, AcceptsLegacySignatures) {
  // Takes the other path through download: nothing is hashed on arrival, and the complete body is
  // verified at the end.
  offer("1.1.0", signer_.sign(archive_, /*legacy=*/true));
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({});
  ASSERT_TRUE(found && *found);
  auto archive = updater.download(**found, nullptr);
  ASSERT_TRUE(archive) << archive.error();
  EXPECT_EQ(archive->bytes().size(), archive_.size());
}

TEST_F(UpdaterFlow, DownloadFailsOnAMissingArchive) {
  offer("1.1.0", signature_);
  auto updater = make_updater(signer_.public_key_file());
  auto found = updater.check({});
  ASSERT_TRUE(found && *found);
  (*found)->download_url = server_.url("/download/missing.tar.gz");
  auto archive = updater.download(**found, nullptr);
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error(), "the update download answered with status 404");
}

TEST(UpdaterSettingsCheck, RefusesUnusableSettings) {
  const std::string key = testing::base64(testing::TestSigner().public_key_file());
  // Target and layout keep their defaults, since create does not validate them. Each refusal below
  // spoils one setting and leaves those checked before it usable, so that one setting is the
  // cause.
  const auto create = [](std::string endpoint, std::string public_key, std::string version) {
    return Updater::create({.endpoint = std::move(endpoint),
                            .public_key = std::move(public_key),
                            .current_version = std::move(version)});
  };
  EXPECT_TRUE(create("https://h/{{target}}", key, "1.0.2"));
  // An empty key has its own message, separate from the one for a key that cannot be decoded.
  EXPECT_EQ(create("https://h/", "", "1.0.2").error(), "no update public key is configured");
  EXPECT_FALSE(create("https://h/", "bm90IGEga2V5", "1.0.2"));
  // Two numbers are not enough; the version grammar wants major, minor and patch.
  EXPECT_FALSE(create("https://h/", key, "1.0"));
  EXPECT_FALSE(create("", key, "1.0.2"));
}

}  // namespace
}  // namespace vorn::updater

namespace vorn::updater {
namespace {

TEST(DownloadEvents, MatchTheMessagesThePageReads) {
  using Kind = DownloadEvent::Kind;
  // The JSON library sorts object keys by default, so "data" comes before "event" in the text
  // although to_json names them the other way round. An unknown length leaves "contentLength" out
  // but keeps the empty "data" object.
  const struct {
    DownloadEvent event;
    const char* expected;
  } cases[] = {
      {{Kind::kStarted, 1234, 0}, R"({"data":{"contentLength":1234},"event":"Started"})"},
      {{Kind::kStarted, std::nullopt, 0}, R"({"data":{},"event":"Started"})"},
      {{Kind::kProgress, std::nullopt, 65536},
       R"({"data":{"chunkLength":65536},"event":"Progress"})"},
      {{Kind::kFinished, std::nullopt, 0}, R"({"event":"Finished"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.event.to_json().dump(), c.expected);
}

}  // namespace
}  // namespace vorn::updater
