#pragma once
// Desktop releases and their build files: rows in the database, files under
// "<data>/releases/<release id>/".
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace vorn::api {

struct ReleaseAsset {
  std::int64_t id = 0;
  std::int64_t release_id = 0;
  std::string target;  // "linux-x86_64", "darwin-aarch64", …
  std::string kind;    // "installer", "update", …
  std::string file_name;
  std::string signature;  // base64 of the minisign .sig file
  std::int64_t file_size = 0;
};

struct Release {
  std::int64_t id = 0;
  std::string version;
  std::string status;  // "draft", "published", "archived"
  std::optional<std::string> notes;
  bool is_critical = false;
  double rollout_percent = 100;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> published_at;
  std::vector<ReleaseAsset> assets;
};

class ReleaseRepository {
 public:
  explicit ReleaseRepository(store::Connection& db) : db_(db) {}

  std::vector<Release> all();  // newest first (descending id)
  std::optional<Release> by_id(std::int64_t id);
  std::optional<Release> by_version(const std::string& version);
  std::optional<ReleaseAsset> asset(std::int64_t id);

  std::int64_t create(const std::string& version, const std::optional<std::string>& notes,
                      bool is_critical, double rollout_percent);
  std::int64_t add_asset(const ReleaseAsset& asset);
  void update(const Release& release);
  void remove(std::int64_t id);

 private:
  std::vector<ReleaseAsset> assets_of(std::int64_t release_id);
  Release read(store::Query& q);
  store::Connection& db_;
};

// The directory holding a release's files.
std::filesystem::path release_directory(const std::filesystem::path& data_dir,
                                        std::int64_t release_id);

// The release as the console lists it; `base_url` is the service's public address. A draft's
// files are not public: their addresses carry a signature that expires after an hour.
nlohmann::json release_json(const Release& release, const std::string& base_url);

// The signed query of a draft file's address, and its check (the key lives for the process).
std::string signed_download_query(std::int64_t asset_id, std::int64_t now);
bool valid_download_signature(std::int64_t asset_id, std::string_view expires,
                              std::string_view signature, std::int64_t now);

// The newest published release above `current` with a file for `target` that `install_id` is
// rolled out to; no value when there is none. Archived and draft releases are never offered.
struct Offer {
  Release release;
  ReleaseAsset asset;
};
std::optional<Offer> pick_update(const std::vector<Release>& releases, const std::string& target,
                                 const std::string& current, const std::string& install_id);

}  // namespace vorn::api
