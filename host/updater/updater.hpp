// The updater as the host's command layer sees it: check for a newer release, download and
// verify it, install it, and name the program to relaunch.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "download.hpp"
#include "endpoint.hpp"
#include "installer.hpp"
#include "minisign.hpp"
#include "relaunch.hpp"
#include "result.hpp"
#include "version.hpp"

namespace vorn::updater {

struct UpdaterSettings {
  std::string endpoint;         // template with {{target}}, {{arch}}, {{current_version}}
  std::string public_key;       // base64 of the minisign public-key file
  std::string current_version;  // the running version
  Target target = running_target();
  InstallLayout layout;  // where the running version is installed
  std::uint64_t max_download_bytes = std::uint64_t{1} << 30;
  std::chrono::seconds check_timeout{30};
  std::string user_agent;
};

struct UpdateDescriptor {
  std::string version;
  std::string current_version;
  std::optional<std::string> date;  // the manifest's `pub_date`
  std::optional<std::string> body;  // the manifest's `notes`
  nlohmann::json raw_json;
  std::string download_url;
  Signature signature;
  // Why this installation cannot take the update itself (see install_refusal()).
  std::optional<std::string> install_refusal;

  // The shape the page receives: version, currentVersion, date, body, rawJson, installable and,
  // when not installable, installRefusal.
  nlohmann::json to_json() const;
};

struct DownloadEvent {
  enum class Kind { kStarted, kProgress, kFinished };
  Kind kind;
  std::optional<std::uint64_t> content_length;  // kStarted
  std::size_t chunk_length = 0;                 // kProgress

  // {"event": "Started", "data": {"contentLength": n}}, {"event": "Progress", "data":
  // {"chunkLength": n}}, {"event": "Finished"}.
  nlohmann::json to_json() const;
};

// Archive bytes whose signature has been checked; only the updater makes these, so nothing
// unverified can reach the installer.
class VerifiedArchive {
 public:
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  const std::string& version() const { return version_; }

 private:
  friend class Updater;
  VerifiedArchive(std::vector<std::uint8_t> bytes, std::string version)
      : bytes_(std::move(bytes)), version_(std::move(version)) {}
  std::vector<std::uint8_t> bytes_;
  std::string version_;
};

class Updater {
 public:
  // Fails when the public key or the current version setting is unusable.
  static Result<Updater> create(UpdaterSettings settings);

  // No value when the endpoint has nothing newer (204, a version not above ours, or the version
  // that already failed to start here).
  Result<std::optional<UpdateDescriptor>> check(const Headers& headers) const;

  // Streams the archive, then verifies it; a failed verification fails the download.
  Result<VerifiedArchive> download(const UpdateDescriptor& update,
                                   const std::function<void(const DownloadEvent&)>& on_event) const;

  Status install(const VerifiedArchive& archive) const;

  // Stops a check or download in flight (and every later one): the host is quitting.
  void cancel() const { cancellation_->cancel(); }

  // The program to run after an install: the installed path, not the (moved) running image.
  std::filesystem::path installed_executable() const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  Updater(UpdaterSettings settings, PublicKey key, Version current);
  UpdaterSettings settings_;
  PublicKey key_;
  Version current_;
  std::shared_ptr<Cancellation> cancellation_ = std::make_shared<Cancellation>();
};

}  // namespace vorn::updater
