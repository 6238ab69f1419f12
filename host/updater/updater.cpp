/*
 * Finds an update, downloads it, verifies its signature and hands it to the installer. Settings
 * are validated once in create, so later calls work with an already parsed key and version. A
 * check produces a descriptor, download turns that into a VerifiedArchive only when the signature
 * holds, and install accepts nothing but that type. Both kinds of request share one cancellation
 * object, so a cancel reaches whichever is running.
 */
#include "updater.hpp"

#include "manifest.hpp"

namespace vorn::updater {
namespace {

// Caps the manifest body at 1 MiB.
constexpr std::uint64_t kMaxManifestBytes = 1u << 20;

}  // namespace

nlohmann::json UpdateDescriptor::to_json() const {
  nlohmann::json out = {
      {"version", version},
      {"currentVersion", current_version},
      {"date", date ? nlohmann::json(*date) : nlohmann::json(nullptr)},
      {"body", body ? nlohmann::json(*body) : nlohmann::json(nullptr)},
      {"rawJson", raw_json},
      {"installable", !install_refusal.has_value()},
  };
  // This key exists only when there is a refusal, whereas a missing date or body is sent as null.
  if (install_refusal) out["installRefusal"] = *install_refusal;
  return out;
}

nlohmann::json DownloadEvent::to_json() const {
  switch (kind) {
    case Kind::kStarted: {
      // An unknown size is left out rather than sent as null.
      nlohmann::json data = nlohmann::json::object();
      if (content_length) data["contentLength"] = *content_length;
      return {{"event", "Started"}, {"data", data}};
    }
    case Kind::kProgress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", chunk_length}}}};
    case Kind::kFinished:
      break;
  }
  return {{"event", "Finished"}};
}

Updater::Updater(UpdaterSettings settings, PublicKey key, Version current)
    : settings_(std::move(settings)), key_(key), current_(std::move(current)) {}

Result<Updater> Updater::create(UpdaterSettings settings) {
  // Tested before decoding so that a missing key gets its own message.
  if (settings.public_key.empty()) return Error{"no update public key is configured"};
  auto key = decode_public_key_setting(settings.public_key);
  if (!key) return Error{"the update public key setting is unusable: " + key.error()};
  auto current = parse_version(settings.current_version);
  if (!current) return Error{current.error()};
  if (settings.endpoint.empty()) return Error{"no update endpoint is configured"};
  // The settings are moved only after the last check that reads them.
  return Updater(std::move(settings), *key, std::move(*current));
}

Result<std::optional<UpdateDescriptor>> Updater::check(const Headers& headers) const {
  HttpRequest request;
  request.url = fill_endpoint(settings_.endpoint, settings_.target, current_.to_string());
  request.headers = headers;
  request.timeout = settings_.check_timeout;
  request.max_body_bytes = kMaxManifestBytes;
  request.user_agent = settings_.user_agent;
  request.cancellation = cancellation_.get();
  auto response = http_get(request);
  if (!response) return Error{response.error()};
  // No content is a successful answer with an empty optional, not an error.
  if (response->status == 204) return std::optional<UpdateDescriptor>{};
  if (response->status < 200 || response->status >= 300) {
    return Error{"the update endpoint answered with status " + std::to_string(response->status)};
  }
  const std::string_view body(reinterpret_cast<const char*>(response->body.data()),
                              response->body.size());
  // Picks the entry for the configured target; a manifest that cannot be used ends the check with
  // an error.
  auto manifest = parse_manifest(body, settings_.target);
  if (!manifest) return Error{manifest.error()};
  // Never offer a downgrade, nor the version already running.
  if (manifest->version <= current_) return std::optional<UpdateDescriptor>{};
  // A version that was installed here and did not start is not offered again; a later one is.
  if (failed_update(settings_.layout.directory) == manifest->version.to_string()) {
    return std::optional<UpdateDescriptor>{};
  }
  // The version text comes from the parsed value, not from the raw manifest. An install refusal
  // does not withhold the offer; it travels along so that the page can explain it.
  return std::optional<UpdateDescriptor>(UpdateDescriptor{
      .version = manifest->version.to_string(),
      .current_version = current_.to_string(),
      .date = std::move(manifest->pub_date),
      .body = std::move(manifest->notes),
      .raw_json = std::move(manifest->raw),
      .download_url = std::move(manifest->url),
      .signature = std::move(manifest->signature),
      .install_refusal = install_refusal(settings_.layout),
  });
}

Result<VerifiedArchive> Updater::download(
    const UpdateDescriptor& update,
    const std::function<void(const DownloadEvent&)>& on_event) const {
  // Checked before any byte is fetched: a key mismatch needs no download to be certain.
  auto check = SignatureCheck::start(key_, update.signature);
  if (!check) return Error{check.error()};
  // The hashed form is hashed as the bytes arrive, so verifying adds no pass of its own; the
  // legacy form needs the whole file and is checked once it is complete.
  const bool streamed = update.signature.algorithm == SignatureAlgorithm::kHashed;

  BodyObserver observer;
  // The observers refer to locals of this function, so they must not be called once it has
  // returned.
  observer.started = [&](std::optional<std::uint64_t> length) {
    if (on_event) on_event({DownloadEvent::Kind::kStarted, length, 0});
  };
  observer.progress = [&](std::span<const std::uint8_t> chunk) {
    // The hash must see each chunk once and in order of arrival, whether or not anyone listens for
    // events.
    if (streamed) check->update(chunk);
    if (on_event) on_event({DownloadEvent::Kind::kProgress, std::nullopt, chunk.size()});
  };
  HttpRequest request;
  request.url = update.download_url;
  request.headers = {{"Accept", "application/octet-stream"}};
  request.max_body_bytes = settings_.max_download_bytes;
  request.user_agent = settings_.user_agent;
  request.cancellation = cancellation_.get();
  auto response = http_get(request, &observer);
  if (!response) return Error{response.error()};
  if (response->status < 200 || response->status >= 300) {
    return Error{"the update download answered with status " + std::to_string(response->status)};
  }
  // Finished reports the end of the transfer, not a good signature: a listener can receive it and
  // the call can still return an error just below.
  if (on_event) on_event({DownloadEvent::Kind::kFinished, std::nullopt, 0});

  // The hashed form only has to close its running hash, while the legacy form now reads the
  // complete body.
  const Status verified =
      streamed ? check->finish() : verify(key_, update.signature, response->body);
  if (!verified) return Error{verified.error()};
  // Reached only with a verified body, which is moved and not copied.
  return VerifiedArchive(std::move(response->body), update.version);
}

Status Updater::install(const VerifiedArchive& archive) const {
  return install_archive(archive.bytes(), settings_.layout);
}

// Joins the configured folder and program name without looking at the disk, so the answer is the
// same before and after an install.
std::filesystem::path Updater::installed_executable() const {
  return settings_.layout.directory / settings_.layout.executable;
}

}  // namespace vorn::updater
