/*
 * Finds embedded interface files by request path and unpacks them. lookup cleans the path, tries
 * it and two variants, then falls back to the index page. The table keeps only a view, so the
 * entries must outlive it and the pointers it returns.
 */
#include "core/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace vorn {
namespace {

std::string percent_decode(std::string_view in) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // An escape needs two hex digits after it: "%20" gives 2 * 16 + 0 = 32, a space, while "100%"
    // and "%zz" stay as they are.
    if (in[i] == '%' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
      out += static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2]));
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

std::string clean_path(std::string_view request_path) {
  // Cutting before decoding keeps an escaped %3F in the name instead of letting it start a query.
  const auto cut = request_path.find_first_of("?#");
  std::string path = percent_decode(request_path.substr(0, cut));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

}  // namespace

AssetTable::AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

const AssetEntry* AssetTable::find(std::string_view path) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const AssetEntry& e) { return e.path == path; });
  return it == entries_.end() ? nullptr : &*it;
}

AssetLookup AssetTable::lookup(std::string_view request_path) const {
  AssetLookup result;
  const std::string path = clean_path(request_path);
  std::string base = path;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // "/docs/" gives "/docs/", "/docs.html" and "/docs/index.html". The root needs the empty prefix,
  // or its last candidate would be "//index.html".
  const std::string candidates[] = {path, base + ".html",
                                    (base == "/" ? std::string() : base) + "/index.html"};
  for (std::size_t i = 0; i < std::size(candidates); ++i) {
    if ((result.entry = find(candidates[i]))) return result;
    const bool last = i + 1 == std::size(candidates);
    result.misses.push_back("asset `" + candidates[i] + "` not found; fallback to " +
                            (last ? std::string("index.html") : candidates[i + 1]));
  }
  result.entry = find("/index.html");
  return result;
}

Result<std::string> AssetTable::decompress(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  // Holds the room in out before the call and the bytes written after it; a stream shorter than
  // entry.size is rejected too.
  std::size_t out_size = out.size();
  const auto status = BrotliDecoderDecompress(
      entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
      &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) {
    return Error{"asset " + std::string(entry.path) + " is corrupt"};
  }
  return out;
}

}  // namespace vorn
