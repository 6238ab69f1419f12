// The interface's files, compiled into the executable brotli-compressed, and the lookup with
// fallbacks that makes every client-side route load the interface.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace vorn {

struct AssetEntry {
  std::string_view path;  // "/index.html"
  std::string_view mime;
  std::string_view compressed;  // brotli stream
  std::size_t size;             // decompressed size
};

// The generated table (assets.cpp, written by the build).
std::span<const AssetEntry> builtin_assets();

struct AssetLookup {
  const AssetEntry* entry = nullptr;  // null only when the table has no index.html
  std::vector<std::string> misses;    // debug lines, one per fallback taken
};

class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries);

  // `request_path` is the path of the request URL, query and fragment included or not.
  AssetLookup lookup(std::string_view request_path) const;
  const AssetEntry* find(std::string_view path) const;

  static Result<std::string> decompress(const AssetEntry& entry);

 private:
  std::span<const AssetEntry> entries_;
};

}  // namespace vorn
