/*
 * Checks path lookup, its log lines, decompression and the type chosen for a file name. The
 * fixture compresses a few small files into a table like the built-in one, and each test wraps
 * those entries, or a part of them, in its own AssetTable.
 */
#include "core/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>

#include "core/mime_types.hpp"

namespace vorn {
namespace {

class AssetTableTest : public ::testing::Test {
 protected:
  void add(std::string path, const std::string& content) {
    std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
    std::size_t size = out.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                      reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    // The spare room must go, since the entry's view covers the whole string.
    out.resize(size);
    paths_.push_back(std::move(path));
    blobs_.push_back(std::move(out));
    entries_.push_back(
        {paths_.back(), mime_type_for(paths_.back()), blobs_.back(), content.size()});
  }
  void SetUp() override {
    // Has to stay first: WithoutIndexNothingIsServed drops the first entry to get a table without
    // an index.
    add("/index.html", "<html>app</html>");
    add("/assets/index-Bd.js", "console.log(1)");
    add("/about.html", "<p>about</p>");
    add("/docs/index.html", "<p>docs</p>");
    add("/locales/pt-BR/translation.json", R"({"hello":"olá"})");
    add("/SFX/ding sound.mp3", "ID3");
    add("/empty.txt", "");
  }
  // push_back on a deque leaves existing elements in place. A growing vector would move the
  // strings and break the views in entries_.
  std::deque<std::string> paths_, blobs_;
  std::vector<AssetEntry> entries_;
};

TEST_F(AssetTableTest, ResolvesWithFallbacks) {
  AssetTable table(entries_);
  struct Case {
    const char* request;
    const char* served;
    std::size_t misses;
  };
  // misses counts failed candidates: "/docs" fails as itself and as "/docs.html", then matches
  // "/docs/index.html", so 2. With 3, every candidate failed and the final fallback served the
  // index. "/" has only 2 because its third candidate is already "/index.html".
  const Case cases[] = {
      {"/index.html", "/index.html", 0},
      {"/assets/index-Bd.js", "/assets/index-Bd.js", 0},
      {"/assets/index-Bd.js?v=3#x", "/assets/index-Bd.js", 0},  // query stripped
      {"/locales/pt-BR/translation.json?lng=pt", "/locales/pt-BR/translation.json", 0},
      {"/SFX/ding%20sound.mp3", "/SFX/ding sound.mp3", 0},
      {"/about", "/about.html", 1},
      {"/docs", "/docs/index.html", 2},
      {"/docs/", "/docs/index.html", 2},
      {"/", "/index.html", 2},
      {"", "/index.html", 2},
      {"/environment/3f2a/board?view=list", "/index.html", 3},  // client-side route
      {"/assets/missing.js", "/index.html", 3},
  };
  for (const auto& c : cases) {
    const auto found = table.lookup(c.request);
    ASSERT_NE(found.entry, nullptr) << c.request;
    EXPECT_EQ(found.entry->path, c.served) << c.request;
    EXPECT_EQ(found.misses.size(), c.misses) << c.request;
  }
}

TEST_F(AssetTableTest, LogsEachFallbackEndingWithIndex) {
  // The table is a temporary, but the result outlives it: the entry pointer leads into entries_.
  const auto found = AssetTable(entries_).lookup("/environment/42");
  ASSERT_EQ(found.misses.size(), 3u);
  EXPECT_EQ(found.misses[0], "asset `/environment/42` not found; fallback to /environment/42.html");
  EXPECT_EQ(found.misses[1],
            "asset `/environment/42.html` not found; fallback to /environment/42/index.html");
  EXPECT_EQ(found.misses[2],
            "asset `/environment/42/index.html` not found; fallback to index.html");
}

TEST_F(AssetTableTest, DecompressesToOriginalBytes) {
  AssetTable table(entries_);
  // The á takes two bytes in UTF-8, so these 15 characters are 16 bytes, and the recorded size
  // must count bytes.
  EXPECT_EQ(*AssetTable::decompress(*table.find("/locales/pt-BR/translation.json")),
            R"({"hello":"olá"})");
  // Unpacking to 0 bytes is a success, not an error.
  EXPECT_EQ(*AssetTable::decompress(*table.find("/empty.txt")), "");
}

TEST_F(AssetTableTest, CorruptEntryIsAnError) {
  AssetEntry broken{"/x.js", "text/javascript", "not brotli", 10};
  EXPECT_FALSE(AssetTable::decompress(broken).ok());
}

TEST_F(AssetTableTest, WithoutIndexNothingIsServed) {
  // "/docs/index.html" is still in this table, so the test also shows that the final fallback
  // takes only the root index.
  std::vector<AssetEntry> only_script(entries_.begin() + 1, entries_.end());
  EXPECT_EQ(AssetTable(only_script).lookup("/nowhere").entry, nullptr);
}

TEST(MimeTypes, ByExtension) {
  // Case does not matter, as "/logo.SVG" shows. In "/dir.v2/file" the dot belongs to a directory
  // and must not count as an extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-x.js", "text/javascript"},
      {"/assets/index-x.css", "text/css"},
      {"/locales/en/translation.json", "application/json"},
      {"/favicon-32x32.png", "image/png"},
      {"/logo.SVG", "image/svg+xml"},
      {"/fonts/inter.woff2", "font/woff2"},
      {"/SFX/notification.mp3", "audio/mpeg"},
      {"/SFX/Motorola.m4a", "audio/mp4"},
      {"/photo.jpeg", "image/jpeg"},
      {"/favicon.ico", "image/x-icon"},
      {"/LICENSE", "application/octet-stream"},
      {"/archive.unknownext", "application/octet-stream"},
      {"/dir.v2/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for(path), type) << path;
}

}  // namespace
}  // namespace vorn
