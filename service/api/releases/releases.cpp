/*
 * Answers the three GET routes of the release channel: the update manifest, the latest release and
 * the file download. Each handler takes its own database connection and reads the releases afresh,
 * so a change of status counts from the next request. The manifest links to the download route by
 * asset id, and that route checks the release's status again before it opens the file. The
 * handlers keep a reference to the service context, which must outlive the router.
 */
#include "api/releases/releases.hpp"

#include <fstream>
#include <sstream>

#include "api/admin/admin.hpp"
#include "api/releases/release_store.hpp"
#include "api/releases/release_version.hpp"
#include "core/time.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

std::int64_t id_param(const http::Request& request, const std::string& name) {
  const std::string text(request.param(name));
  try {
    std::size_t used = 0;
    const long long id = std::stoll(text, &used);
    // stoll stops at the first character that is no digit, so the length check is what refuses
    // "12abc". Zero, negative and overflowing ids end in the same 404.
    if (used == text.size() && id > 0) return id;
  } catch (const std::exception&) {
  }
  throw http::HttpError::not_found();
}

std::string rfc3339(std::int64_t seconds) {
  // "2026-12-15T04:52:45.000000Z" → "2026-12-15T04:52:45Z"
  std::string text = clock::iso8601(seconds);
  if (const auto dot = text.find('.'); dot != std::string::npos) text = text.substr(0, dot) + "Z";
  return text;
}

}  // namespace

void register_releases(http::Router& router, ServiceContext& ctx) {
  router.get("/api/desktop/updates/{platform}/{current_version}", [&ctx](http::Request& request) {
    const std::string platform(request.param("platform"));
    const std::string current(request.param("current_version"));
    // Checked before a connection is taken, so a malformed version costs no database work and gets
    // a 400 rather than the 204 that means no update.
    if (!parse_release_version(current)) {
      throw http::HttpError::bad_request("Versão inválida.");
    }
    const std::string install_id(request.header("x-vorn-install-id"));
    auto db = ctx.database.acquire();
    const auto releases = ReleaseRepository(*db).all();
    const auto offer = pick_update(releases, platform, current, install_id);
    if (!offer) return http::Response::empty(204);
    // The entry is keyed by the platform text the client sent. Its address needs no signature
    // because only published releases are offered.
    nlohmann::json manifest = {{"version", offer->release.version},
                               {"platforms",
                                {{platform,
                                  {{"url", ctx.settings.public_url + "/api/releases/assets/" +
                                               std::to_string(offer->asset.id) + "/download"},
                                   {"signature", offer->asset.signature}}}}}};
    // Notes and date are left out when missing, whereas the latest-release reply sends them as
    // null.
    if (offer->release.notes) manifest["notes"] = *offer->release.notes;
    if (offer->release.published_at) manifest["pub_date"] = rfc3339(*offer->release.published_at);
    return http::Response::json(manifest);
  });

  // `version`: the release an update check offered (its criticality is what the client needs,
  // not the newest release's, which may not be offered to its platform or rollout bucket).
  // Without it: the newest published release.
  router.get("/api/releases/latest", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const auto releases = ReleaseRepository(*db).all();
    const auto asked = request.query_value("version");
    const Release* newest = nullptr;
    std::optional<ReleaseVersion> newest_version;
    for (const auto& r : releases) {
      if (r.status != "published") continue;
      if (asked && r.version != *asked) continue;
      const auto v = parse_release_version(r.version);
      // Only a strictly higher version replaces the current pick. For 1.0.3+a and 1.0.3+b, which
      // compare equal, the first in the list stays, and the list runs from the highest id down.
      if (!v || (newest_version && compare_versions(*v, *newest_version) <= 0)) continue;
      // Points into `releases`, which therefore has to stay alive and unchanged until the reply is
      // built.
      newest = &r;
      newest_version = v;
    }
    if (!newest) throw http::HttpError::not_found("Nenhuma versão publicada.");
    return http::Response::json(
        {{"id", newest->id},
         {"version", newest->version},
         {"is_critical", newest->is_critical},
         {"notes", newest->notes ? nlohmann::json(*newest->notes) : nlohmann::json(nullptr)},
         {"published_at", newest->published_at
                              ? nlohmann::json(clock::iso8601(*newest->published_at))
                              : nlohmann::json(nullptr)}});
  });

  router.get(
      "/api/releases/assets/{id}/download",
      [&ctx](http::Request& request) {
        const auto id = id_param(request, "id");
        auto db = ctx.database.acquire();
        ReleaseRepository repo(*db);
        const auto asset = repo.asset(id);
        // The refusals in this handler share one 404, so a caller cannot tell a draft or archived
        // file from an unknown id.
        if (!asset) throw http::HttpError::not_found();
        const auto release = repo.by_id(asset->release_id);
        // Archived releases are withdrawn: their files are no longer handed out. A draft's
        // files go only to administrators: their token, or the signed address the console
        // lists.
        if (!release || release->status == "archived") throw http::HttpError::not_found();
        if (release->status == "draft" && !has_admin_session(*db, request) &&
            !valid_download_signature(id, request.query_value("expires").value_or(""),
                                      request.query_value("signature").value_or(""),
                                      clock::now_seconds())) {
          throw http::HttpError::not_found();
        }
        // The request supplies only the id; the directory and file name come from the stored row.
        const auto path =
            release_directory(ctx.settings.data_dir, asset->release_id) / asset->file_name;
        std::ifstream in(path, std::ios::binary);
        if (!in) throw http::HttpError::not_found();
        std::ostringstream bytes;
        bytes << in.rdbuf();
        http::Response response;
        response.status = 200;
        response.body = std::move(bytes).str();
        response.set_header("Content-Type", "application/octet-stream");
        response.set_header("Content-Disposition",
                            "attachment; filename=\"" + asset->file_name + "\"");
        return response;
      },
      http::Work::kBlocking);
}

}  // namespace vorn::api
