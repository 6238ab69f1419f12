/*
 * Keeps releases and the records of their files in the database, turns a release into JSON with
 * download addresses, and picks the release to offer a running client. Reads take the release row
 * first and attach its assets with a second query. Addresses of draft releases carry an expiry and
 * an HMAC, which valid_download_signature checks by computing it again from the asset id and the
 * expiry. Picking an update uses no database: it works on releases that were loaded with their
 * assets.
 */
#include "api/releases/release_store.hpp"

#include <charconv>

#include "api/releases/release_version.hpp"
#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::api {

namespace {
// In seconds, like the `now` it is added to: a link made at 1000 carries expires=4600 and is
// refused from 4600 on.
constexpr std::int64_t kDownloadLinkLifetime = 3600;

// The key is drawn at first use and lives only in this process, so links signed before a restart
// no longer verify afterwards.
const std::string& download_link_key() {
  static const std::string key = crypto::random_bytes(32);
  return key;
}

// Asset 5 expiring at 4600 signs "release-asset:5:4600". Signing both values means that neither
// can be changed in a link without breaking the signature.
std::string download_signature(std::int64_t asset_id, std::int64_t expires) {
  return crypto::hmac_sha256_hex(download_link_key(), "release-asset:" + std::to_string(asset_id) +
                                                          ":" + std::to_string(expires));
}

// read() takes these columns by position, so a change in their order must be made there too. The
// trailing space lets callers append a WHERE or ORDER BY clause.
constexpr const char* kColumns =
    "SELECT id, version, status, notes, is_critical, rollout_percent, created_at, published_at "
    "FROM releases ";
}  // namespace

// The query must already stand on a row. `assets` is left empty for the caller to fill.
Release ReleaseRepository::read(store::Query& q) {
  Release r;
  r.id = q.int64(0);
  r.version = q.text(1);
  r.status = q.text(2);
  r.notes = q.optional_text(3);
  r.is_critical = q.int64(4) != 0;
  r.rollout_percent = q.real(5);
  r.created_at = q.int64(6);
  r.published_at = q.optional_int64(7);
  return r;
}

std::vector<ReleaseAsset> ReleaseRepository::assets_of(std::int64_t release_id) {
  auto q = db_.query(
      "SELECT id, release_id, target, kind, file_name, signature, file_size FROM release_assets "
      "WHERE release_id = ? ORDER BY id",
      release_id);
  std::vector<ReleaseAsset> out;
  while (q->step()) {
    // The members are filled by position, so the SELECT list must keep the order in which
    // ReleaseAsset declares them.
    out.push_back(
        {q->int64(0), q->int64(1), q->text(2), q->text(3), q->text(4), q->text(5), q->int64(6)});
  }
  return out;
}

std::vector<Release> ReleaseRepository::all() {
  std::vector<Release> out;
  {
    // The block ends this query before assets_of opens others on the same connection.
    auto q = db_.query(std::string(kColumns) + "ORDER BY id DESC");
    while (q->step()) out.push_back(read(*q));
  }
  for (auto& r : out) r.assets = assets_of(r.id);
  return out;
}

std::optional<Release> ReleaseRepository::by_id(std::int64_t id) {
  std::optional<Release> r;
  {
    auto q = db_.query(std::string(kColumns) + "WHERE id = ?", id);
    if (q->step()) r = read(*q);
  }
  if (r) r->assets = assets_of(r->id);
  return r;
}

std::optional<Release> ReleaseRepository::by_version(const std::string& version) {
  std::optional<std::int64_t> id;
  {
    auto q = db_.query("SELECT id FROM releases WHERE version = ?", version);
    if (q->step()) id = q->int64(0);
  }
  // Going through by_id gives the result its assets without a second copy of that loading code.
  return id ? by_id(*id) : std::nullopt;
}

std::optional<ReleaseAsset> ReleaseRepository::asset(std::int64_t id) {
  auto q = db_.query(
      "SELECT id, release_id, target, kind, file_name, signature, file_size FROM release_assets "
      "WHERE id = ?",
      id);
  if (!q->step()) return std::nullopt;
  return ReleaseAsset{q->int64(0), q->int64(1), q->text(2), q->text(3),
                      q->text(4),  q->text(5),  q->int64(6)};
}

// A new release starts as a draft with no publication time written; both change later through
// update().
std::int64_t ReleaseRepository::create(const std::string& version,
                                       const std::optional<std::string>& notes, bool is_critical,
                                       double rollout_percent) {
  db_.run(
      "INSERT INTO releases (version, status, notes, is_critical, rollout_percent, created_at) "
      "VALUES (?, 'draft', ?, ?, ?, ?)",
      version, notes, is_critical ? 1 : 0, rollout_percent, clock::now_seconds());
  return db_.last_insert_id();
}

// The `id` in `a` is ignored; the returned one belongs to the row just inserted.
std::int64_t ReleaseRepository::add_asset(const ReleaseAsset& a) {
  // A file sent again for the same platform and kind replaces the earlier one.
  db_.run("DELETE FROM release_assets WHERE release_id = ? AND target = ? AND kind = ?",
          a.release_id, a.target, a.kind);
  db_.run(
      "INSERT INTO release_assets (release_id, target, kind, file_name, signature, file_size, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      a.release_id, a.target, a.kind, a.file_name, a.signature, a.file_size, clock::now_seconds());
  return db_.last_insert_id();
}

// Writes all five listed columns, so pass a release that was loaded first or the fields left unset
// overwrite stored values. The version and creation time are not written.
void ReleaseRepository::update(const Release& r) {
  db_.run(
      "UPDATE releases SET status = ?, notes = ?, is_critical = ?, rollout_percent = ?, "
      "published_at = ? WHERE id = ?",
      r.status, r.notes, r.is_critical ? 1 : 0, r.rollout_percent, r.published_at, r.id);
}

void ReleaseRepository::remove(std::int64_t id) {
  db_.run("DELETE FROM releases WHERE id = ?", id);
}

std::filesystem::path release_directory(const std::filesystem::path& data_dir,
                                        std::int64_t release_id) {
  return data_dir / "releases" / std::to_string(release_id);
}

std::string signed_download_query(std::int64_t asset_id, std::int64_t now) {
  const auto expires = now + kDownloadLinkLifetime;
  return "expires=" + std::to_string(expires) +
         "&signature=" + download_signature(asset_id, expires);
}

bool valid_download_signature(std::int64_t asset_id, std::string_view expires,
                              std::string_view signature, std::int64_t now) {
  std::int64_t at = 0;
  const auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), at);
  // The whole text must be a number: "4600x" stops early and empty text is an error, so both are
  // refused. The expiry is tested before the HMAC is computed.
  if (error != std::errc() || end != expires.data() + expires.size() || at <= now) return false;
  // The comparison takes constant time, so its duration does not reveal how much of a signature
  // matched.
  return crypto::equal_constant_time(download_signature(asset_id, at), signature);
}

nlohmann::json release_json(const Release& r, const std::string& base_url) {
  nlohmann::json assets = nlohmann::json::array();
  // Read once, so all links in one reply expire at the same moment.
  const auto now = clock::now_seconds();
  for (const auto& a : r.assets) {
    std::string url = base_url + "/api/releases/assets/" + std::to_string(a.id) + "/download";
    // Only a draft's addresses get the signed query; for any other status the plain address is
    // returned.
    if (r.status == "draft") url += "?" + signed_download_query(a.id, now);
    assets.push_back({{"id", a.id},
                      {"target", a.target},
                      {"kind", a.kind},
                      {"installer_url", url},
                      {"file_size", a.file_size}});
  }
  return {
      {"id", r.id},
      {"version", r.version},
      {"status", r.status},
      {"notes", r.notes ? nlohmann::json(*r.notes) : nlohmann::json(nullptr)},
      {"is_critical", r.is_critical},
      {"rollout_percent", r.rollout_percent},
      {"assets", assets},
      {"created_at", clock::iso8601(r.created_at)},
      {"published_at", r.published_at ? nlohmann::json(clock::iso8601(*r.published_at)) : nullptr}};
}

// Returns the highest published version above the running one that has a file for `target` and
// whose rollout includes this install. Running 1.2.0 with 1.3.0 and 1.4.0 published, an install
// outside the rollout of 1.4.0 is offered 1.3.0.
std::optional<Offer> pick_update(const std::vector<Release>& releases, const std::string& target,
                                 const std::string& current, const std::string& install_id) {
  const auto running = parse_release_version(current);
  // A running version that cannot be parsed cannot be compared, so nothing is offered.
  if (!running) return std::nullopt;
  std::optional<Offer> best;
  std::optional<ReleaseVersion> best_version;
  for (const auto& r : releases) {
    if (r.status != "published") continue;
    const auto version = parse_release_version(r.version);
    if (!version || compare_versions(*version, *running) <= 0) continue;
    // Equal versions are skipped as well, so the first one in the list stays. The result otherwise
    // does not depend on the order of the releases.
    if (best_version && compare_versions(*version, *best_version) <= 0) continue;
    if (!in_rollout(install_id, r.id, r.rollout_percent)) continue;
    // Prefer the update archive over other files of the same platform.
    const ReleaseAsset* chosen = nullptr;
    for (const auto& a : r.assets) {
      if (a.target != target) continue;
      // The first file for the target is taken, and a later one replaces it only if it is the
      // first of kind "update".
      if (!chosen || (a.kind == "update" && chosen->kind != "update")) chosen = &a;
    }
    // A release without a file for this target is passed over before `best` changes, so it cannot
    // displace a lower version that has one.
    if (!chosen) continue;
    best = Offer{r, *chosen};
    best_version = version;
  }
  return best;
}

}  // namespace vorn::api
