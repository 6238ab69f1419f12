/*
 * Tests unpacking an update archive and swapping it in for the installed application, using real
 * files in temporary folders. Archives are built in memory from entry lists, and the version
 * written into their files tells which tree is in place afterwards. An update goes through a
 * staging folder beside the application and leaves the old tree as a kept copy, which is later
 * either discarded or rolled back to. A marker identifies a folder as the application's own, and
 * folders without it must be refused and left unchanged.
 */
#include "installer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using testing::make_tar_gz;
using testing::read_file;
using testing::TempDir;
using Kind = ArchiveEntry::Kind;

// The version is repeated in the program, the library and the version file, so reading one of them
// identifies the tree. There is no marker among the entries, and no folder entry for share/vorn,
// so extraction has to create missing parents itself.
std::vector<ArchiveEntry> app_tree(const std::string& version) {
  return {
      {"./", Kind::kDirectory, "", 0755},
      {"./vorn", Kind::kFile, "#!/bin/sh\necho " + version + "\n", 0755},
      {"./lib/", Kind::kDirectory, "", 0755},
      {"./lib/libvorn.so", Kind::kFile, "library " + version, 0644},
      {"./lib/current", Kind::kSymlink, "libvorn.so", 0777},
      {"./share/vorn/version", Kind::kFile, version, 0644},
  };
}

TEST(ExtractArchive, UnpacksFilesFoldersAndInnerLinks) {
  TempDir dir;
  auto archive = app_tree("1.1.0");
  // A hard link names its target from the root of the archive, whereas a symlink is resolved from
  // the folder it sits in. So `../lib/./current` in bin leads to lib/current and from there to
  // libvorn.so. It climbs, but stays inside the tree and must be accepted.
  archive.push_back({"lib/copy.so", Kind::kHardlink, "./lib/libvorn.so"});
  archive.push_back({"bin/up", Kind::kSymlink, "../lib/./current"});
  ASSERT_TRUE(extract_archive(make_tar_gz(archive), dir.path()));
  EXPECT_EQ(read_file(dir.path() / "share/vorn/version"), "1.1.0");
  EXPECT_EQ(read_file(dir.path() / "lib/current"), "library 1.1.0");
  EXPECT_EQ(read_file(dir.path() / "lib/copy.so"), "library 1.1.0");
  EXPECT_EQ(read_file(dir.path() / "bin/up"), "library 1.1.0");
  // The mode has to survive unpacking, or the new program could not be started.
  EXPECT_NE(fs::status(dir.path() / "vorn").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// Each row adds one bad entry to an otherwise good archive. For links the target matters and not
// only the entry's own name: lib/up has a harmless name but points two levels up, out of the tree.
TEST(ExtractArchive, RefusesEntriesThatReachOutside) {
  const struct {
    const char* name;
    ArchiveEntry entry;
    std::string error;
  } cases[] = {
      {"parent path", {"../escaped", Kind::kFile, "x"}, "outside its folder: `../escaped`"},
      {"nested parent path", {"lib/../../escaped", Kind::kFile, "x"}, "outside its folder"},
      {"parent folder", {"..", Kind::kDirectory}, "outside its folder"},
      {"absolute path", {"/tmp/escaped", Kind::kFile, "x"}, "outside its folder"},
      {"absolute symlink", {"lib/etc", Kind::kSymlink, "/etc"}, "links `lib/etc` outside"},
      {"climbing symlink", {"lib/up", Kind::kSymlink, "../../escaped"}, "links `lib/up` outside"},
      {"climbing hardlink", {"lib/hard", Kind::kHardlink, "../escaped"}, "links `lib/hard`"},
      {"absolute hardlink", {"lib/hard", Kind::kHardlink, "/etc/passwd"}, "links `lib/hard`"},
      {"named pipe", {"lib/pipe", Kind::kFifo}, "special file: `lib/pipe`"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Unpacking into a subfolder keeps an escape visible: `../escaped` would land directly in the
    // temporary folder, where the check below looks for it.
    const fs::path destination = dir.path() / "app";
    fs::create_directory(destination);
    auto entries = app_tree("1.1.0");
    // Position 3 is right after the lib folder, so the bad entry comes when good ones have already
    // been unpacked and more are still to follow.
    entries.insert(entries.begin() + 3, c.entry);
    const auto status = extract_archive(make_tar_gz(entries), destination);
    ASSERT_FALSE(status) << c.name;
    EXPECT_NE(status.error().find(c.error), std::string::npos) << c.name << ": " << status.error();
    EXPECT_FALSE(fs::exists(dir.path() / "escaped")) << c.name;
  }
}

TEST(ExtractArchive, RefusesWhatIsNotAnArchive) {
  TempDir dir;
  const auto garbage = testing::bytes_of("definitely not a tarball");
  EXPECT_FALSE(extract_archive(garbage, dir.path()));
  auto truncated = make_tar_gz(app_tree("1.1.0"));
  // Half of a good archive still starts with a valid gzip header, so the failure has to be noticed
  // while reading and not from the first bytes.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(extract_archive(truncated, dir.path()));
}

// Sets up an installed version 1.0.2 for each test. The application sits one level below the
// temporary root because the staging folder and the kept copy are created as its siblings.
class InstallArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    layout_ = {root_.path() / "vorn-app", "vorn"};
    fs::create_directory(layout_.directory);
    // Without the marker install_archive would refuse this folder, as the shared folder in a later
    // test shows.
    ASSERT_TRUE(mark_application_directory(layout_.directory));
    testing::write_file(layout_.directory / "vorn", "old program", 0755);
    testing::write_file(layout_.directory / "share/vorn/version", "1.0.2");
    // No archive here contains this file, so its absence after an update proves that the tree was
    // replaced and not merged.
    testing::write_file(layout_.directory / "obsolete.txt", "only in 1.0.2");
  }
  TempDir root_;
  InstallLayout layout_;
};

TEST_F(InstallArchive, SwapsTheNewTreeInAndKeepsThePreviousOne) {
  ASSERT_TRUE(install_archive(make_tar_gz(app_tree("1.1.0")), layout_));
  EXPECT_EQ(read_file(layout_.directory / "share/vorn/version"), "1.1.0");
  EXPECT_FALSE(fs::exists(layout_.directory / "obsolete.txt"));
  // The archive did not carry the marker: the installed tree gets one, so it can update again.
  EXPECT_TRUE(is_application_directory(layout_.directory));
  const fs::path previous = previous_directory(layout_.directory);
  EXPECT_EQ(read_file(previous / "share/vorn/version"), "1.0.2");
  EXPECT_FALSE(fs::exists(staging_directory(layout_.directory)));

  // A second update replaces the kept copy with the version it supersedes.
  ASSERT_TRUE(install_archive(make_tar_gz(app_tree("1.2.0")), layout_));
  EXPECT_EQ(read_file(layout_.directory / "share/vorn/version"), "1.2.0");
  // Only one older version is kept: 1.0.2 gave way to 1.1.0 when 1.2.0 was installed.
  EXPECT_EQ(read_file(previous / "share/vorn/version"), "1.1.0");

  ASSERT_TRUE(discard_previous(layout_.directory));
  EXPECT_FALSE(fs::exists(previous));
  EXPECT_EQ(read_file(layout_.directory / "share/vorn/version"), "1.2.0");
}

TEST_F(InstallArchive, RollsBackToThePreviousTreeAndRemembersTheFailedVersion) {
  ASSERT_TRUE(install_archive(make_tar_gz(app_tree("1.1.0")), layout_));
  ASSERT_TRUE(roll_back(layout_.directory));
  EXPECT_EQ(read_file(layout_.directory / "share/vorn/version"), "1.0.2");
  EXPECT_FALSE(fs::exists(previous_directory(layout_.directory)));
  // The first roll-back moved the kept copy back into place, so a second one has nothing to return
  // to and must fail.
  EXPECT_FALSE(roll_back(layout_.directory));

  // Rolling back does not record the failure by itself; the caller has to name the failed version
  // in a separate call.
  EXPECT_EQ(failed_update(layout_.directory), std::nullopt);
  ASSERT_TRUE(record_failed_update(layout_.directory, "1.1.0"));
  EXPECT_EQ(failed_update(layout_.directory), "1.1.0");
  // The next installed version starts without the record.
  ASSERT_TRUE(install_archive(make_tar_gz(app_tree("1.2.0")), layout_));
  EXPECT_EQ(failed_update(layout_.directory), std::nullopt);
}

// Whatever sits beside the application directory, or in a folder that is not one, is not ours:
// an update, a refused update and a roll-back all leave it as it was.
TEST_F(InstallArchive, NeverTouchesFilesThatAreNotTheApplications) {
  testing::write_file(root_.path() / "notes.txt", "someone else's");
  const auto archive = make_tar_gz(app_tree("1.1.0"));

  // A shared folder holding the program among other files: refused, nothing changes.
  const fs::path shared = root_.path() / "bin";
  // This folder holds a program of the right name but no marker. The name alone must not be
  // enough, since swapping the folder would carry other-tool away with it.
  testing::write_file(shared / "vorn", "old program", 0755);
  testing::write_file(shared / "other-tool", "not ours", 0755);
  const auto refused = install_archive(archive, {shared, "vorn"});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("must be installed by the package manager"), std::string::npos)
      << refused.error();
  EXPECT_EQ(read_file(shared / "vorn"), "old program");
  EXPECT_EQ(read_file(shared / "other-tool"), "not ours");
  // The refusal has to come before anything is created beside the folder.
  EXPECT_FALSE(fs::exists(staging_directory(shared)));
  EXPECT_FALSE(fs::exists(previous_directory(shared)));

  // A foreign folder under the name the kept copy would take: refused, and it stays.
  testing::write_file(previous_directory(layout_.directory) / "photo.jpg", "precious");
  const auto blocked = install_archive(archive, layout_);
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("is in the way"), std::string::npos) << blocked.error();
  // Discarding and rolling back act on the same sibling name, so they too must refuse a folder
  // that is not a kept copy. Otherwise the first would delete the photo and the second would put
  // its folder in the application's place.
  EXPECT_FALSE(discard_previous(layout_.directory));
  EXPECT_FALSE(roll_back(layout_.directory));
  EXPECT_EQ(read_file(previous_directory(layout_.directory) / "photo.jpg"), "precious");
  EXPECT_EQ(read_file(layout_.directory / "vorn"), "old program");
  // Clears the name again, because the updates below need it for their own kept copy.
  fs::remove_all(previous_directory(layout_.directory));

  // The update itself, its roll-back and the clean-up leave the neighbour alone.
  ASSERT_TRUE(install_archive(archive, layout_));
  // Install, roll back, install and discard cover both ways an update can end.
  ASSERT_TRUE(roll_back(layout_.directory));
  ASSERT_TRUE(install_archive(archive, layout_));
  ASSERT_TRUE(discard_previous(layout_.directory));
  EXPECT_EQ(read_file(root_.path() / "notes.txt"), "someone else's");
  EXPECT_EQ(read_file(shared / "other-tool"), "not ours");
}

// The program must exist, be a regular file and be executable before the swap starts. The escaping
// entry aims at `../vorn-app/vorn`, which from a sibling staging folder is the installed program
// itself, so the content check below would reveal a write there.
TEST_F(InstallArchive, LeavesTheInstalledTreeAloneWhenTheArchiveIsUnfit) {
  const struct {
    const char* name;
    std::vector<ArchiveEntry> entries;
  } cases[] = {
      {"no program", {{"share/vorn/version", Kind::kFile, "1.1.0"}}},
      {"program not executable", {{"vorn", Kind::kFile, "#!/bin/sh\n", 0644}}},
      {"program is a folder", {{"vorn/", Kind::kDirectory, "", 0755}}},
      {"escaping entry",
       {{"vorn", Kind::kFile, "#!/bin/sh\n", 0755}, {"../vorn-app/vorn", Kind::kFile, "evil"}}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(install_archive(make_tar_gz(c.entries), layout_)) << c.name;
    EXPECT_EQ(read_file(layout_.directory / "vorn"), "old program") << c.name;
    EXPECT_EQ(read_file(layout_.directory / "obsolete.txt"), "only in 1.0.2") << c.name;
    // A failed attempt cleans up its staging folder, and no kept copy appears because the old tree
    // was not moved.
    EXPECT_FALSE(fs::exists(staging_directory(layout_.directory))) << c.name;
    EXPECT_FALSE(fs::exists(previous_directory(layout_.directory))) << c.name;
  }
}

// A relative path depends on the current folder, the root has no sibling to stage in, and a
// missing folder holds nothing to replace.
TEST_F(InstallArchive, RefusesUnusableInstallDirectories) {
  const auto archive = make_tar_gz(app_tree("1.1.0"));
  EXPECT_FALSE(install_archive(archive, {"relative/dir", "vorn"}));
  EXPECT_FALSE(install_archive(archive, {"/", "vorn"}));
  EXPECT_FALSE(install_archive(archive, {root_.path() / "missing", "vorn"}));
}

}  // namespace
}  // namespace vorn::updater

namespace vorn::updater {
namespace {

// install_refusal answers before there is an archive, and its text says why. The folders differ in
// one respect each, so every row reaches a different answer.
TEST(InstallRefusal, NamesWhyAnInstallationCannotUpdateItself) {
  TempDir root;
  const auto app = [&](const std::string& name) {
    const fs::path dir = root.path() / name;
    testing::write_file(dir / "vorn", "program", 0755);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
    // compile in a lambda that returns a path.
    EXPECT_TRUE(mark_application_directory(dir));
    return dir;
  };
  const fs::path installed = app("opt/vorn");
  // This folder has both the program and the marker, so only its `.previous` name shows that it is
  // a kept copy.
  const fs::path kept_copy = app("lib/vorn.previous");
  const fs::path unmarked = root.path() / "bin";
  testing::write_file(unmarked / "vorn", "program", 0755);
  const fs::path blocked = app("share/vorn");
  // The application is in order here, but its staging name is taken by a folder without a marker.
  testing::write_file(root.path() / "share/vorn.staging/readme", "someone else's");

  const struct {
    fs::path directory;
    const char* refusal;  // empty: installable
  } cases[] = {
      {installed, ""},
      {kept_copy, "a kept copy"},
      {unmarked, "not an application directory of its own; the update must be installed by the "
                 "package manager"},
      {blocked, "vorn.staging` is in the way"},
  };
  for (const auto& c : cases) {
    const auto refusal = install_refusal({c.directory, "vorn"});
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, std::nullopt) << c.directory << ": " << refusal.value_or("");
    } else {
      ASSERT_TRUE(refusal.has_value()) << c.directory;
      EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
  }
  if (geteuid() != 0) {  // the superuser may write anywhere
    fs::permissions(installed, fs::perms::owner_write, fs::perm_options::remove);
    const auto refusal = install_refusal({installed, "vorn"});
    // Write permission is restored before the assertions, since a failing ASSERT leaves the test
    // at once and the folder would stay read-only.
    fs::permissions(installed, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("cannot be changed by this user"), std::string::npos) << *refusal;
  }
}

// The expected name is that of the test program itself, so renaming the test binary means changing
// this line too.
TEST(RunningLayout, NamesTheRunningProgramAndItsFolder) {
  auto layout = running_layout();
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(layout->executable, "vorn_updater_tests");
  EXPECT_TRUE(layout->directory.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(layout->directory / layout->executable));
}

}  // namespace
}  // namespace vorn::updater
