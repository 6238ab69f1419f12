/*
 * Saves one small payload under several client file names and reads it back through the stored
 * name, then asks for names the store could not have written. The client's name may shape the
 * display name and the extension but not the directory.
 */
#include "store/uploads.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

namespace vorn::store {
namespace {

namespace fs = std::filesystem;

TEST(Uploads, StoresUnderRandomNamesAndNeverWhereTheClientSays) {
  ASSERT_GE(sodium_init(), 0);
  const fs::path dir = fs::temp_directory_path() / ("vorn-uploads-" + std::to_string(::getpid()));
  // Clears what an aborted run with the same process id may have left, since a failed ASSERT
  // returns before the cleanup at the end.
  fs::remove_all(dir);
  UploadStore store(dir / "uploads");
  struct Case {
    const char* name;
    const char* display;
    const char* extension;
  };
  // Each row gives the client's name, the expected display name and the expected extension. Both
  // slash styles count as separators, a leading dot is dropped, and an empty name becomes "file".
  const Case cases[] = {
      {"relatório.PDF", "relatório.PDF", ".pdf"},
      {"../../etc/passwd", "passwd", ""},
      {"..\\..\\win.ini", "win.ini", ".ini"},
      {".hidden", "hidden", ""},
      {"", "file", ""},
      {"a.tar.gz;rm -rf", "a.tar.gz;rm -rf", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredFile f = store.save(c.name, "", "conteúdo");
    EXPECT_EQ(f.original_name, c.display);
    // An empty extension matches every ending, so this pins the suffix only for the .pdf and .ini
    // rows.
    EXPECT_TRUE(f.stored_name.ends_with(c.extension));
    // The size counts bytes, not letters: in UTF-8 the ú takes two, so these eight letters give 9.
    EXPECT_EQ(f.size, std::string("conteúdo").size());
    const auto located = store.locate(f.stored_name);
    // Must stop the test here, because the next lines dereference the result.
    ASSERT_TRUE(located);
    EXPECT_EQ(located->parent_path(), dir / "uploads");
    std::ifstream in(*located);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "conteúdo");
  }
  // A parent path, a leading dot, an empty name, a subdirectory and a space must each be refused
  // by locate.
  for (const char* bad : {"../vorn.sqlite3", ".tmp", "", "a/b", "x y"}) {
    EXPECT_FALSE(store.locate(bad)) << bad;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vorn::store
