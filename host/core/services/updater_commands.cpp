// The updater's commands: check, download (progress on a channel, then signature check), install.
// Offers and verified archives are handed to the page as resource ids; the page never sees bytes.
#include <map>
#include <memory>
#include <mutex>

#include "core/services/services.hpp"

namespace vorn {
namespace {

namespace upd = vorn::updater;

// Everything the commands share: the updater (or why there is none) and the handles given out.
class UpdaterState {
 public:
  UpdaterState(upd::Result<upd::Updater> updater, PagePost post, ResourceRegistry& resources)
      : updater_(std::move(updater)), post_(std::move(post)), resources_(resources) {}

  Result<json> check(const json& args) {
    // When there is no updater, the result holds the reason, which becomes the answer.
    if (!updater_) return Error{updater_.error()};
    upd::Headers headers;
    if (args.is_object() && args.contains("headers") && !args["headers"].is_null()) {
      const json& list = args["headers"];
      if (!list.is_array()) throw ArgumentError("headers must be a list of [name, value] pairs");
      for (const auto& pair : list) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          throw ArgumentError("headers must be a list of [name, value] pairs");
        }
        headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    }
    // Three outcomes: an error, no update (null), or an offer that gets a resource id.
    auto found = updater_->check(headers);
    if (!found) return Error{found.error()};
    if (!found->has_value()) return json(nullptr);
    // A refused update is still offered, so the page can show it; download turns it down later.
    if ((*found)->install_refusal) {
      host_log(LogLevel::kWarn, "update " + (*found)->version +
                                    " cannot be installed here: " + *(*found)->install_refusal);
    }
    // Must come before the move below, which takes the descriptor's contents.
    json reply = (*found)->to_json();
    const auto rid = resources_.next_id();
    {
      std::lock_guard lock(mutex_);
      offers_.emplace(rid, std::make_shared<upd::UpdateDescriptor>(std::move(**found)));
    }
    // The closer holds a plain `this`, so it must not run after the state is destroyed. It is
    // added once the offer is in the map, so a close has something to remove.
    resources_.add_closer(rid, [this, rid] { forget(rid); });
    reply["rid"] = rid;
    return reply;
  }

  Result<json> download(const json& args) {
    if (!updater_) return Error{updater_.error()};
    // The shared pointer keeps the offer alive through a long download, even if its handle is
    // closed or cancel() clears the map meanwhile.
    const auto offer = find(offers_, integer_arg(args, "rid"));
    if (!offer) return Error{"unknown update"};
    // Nothing is fetched that could not be installed.
    if (offer->install_refusal) return Error{*offer->install_refusal};
    const Channel channel = Channel::from_arg(require_arg(args, "onEvent"), post_);
    // The callback borrows the local channel, so progress may only be sent until this call
    // returns.
    auto archive = updater_->download(
        *offer, [&channel](const upd::DownloadEvent& event) { channel.send(event.to_json()); });
    if (!archive) return Error{archive.error()};
    const auto rid = resources_.next_id();
    {
      std::lock_guard lock(mutex_);
      archives_.emplace(rid, std::make_shared<upd::VerifiedArchive>(std::move(*archive)));
    }
    resources_.add_closer(rid, [this, rid] { forget(rid); });
    return json(rid);
  }

  Result<json> install(const json& args) {
    if (!updater_) return Error{updater_.error()};
    // As in download, the local pointer keeps the archive usable after its handle is closed below.
    const auto archive = find(archives_, integer_arg(args, "bytesRid"));
    if (!archive) return Error{"unknown download"};
    auto installed = updater_->install(*archive);
    if (!installed) return Error{installed.error()};
    {
      std::lock_guard lock(mutex_);
      // Set only after a successful install, so a failed one leaves the restart plan as it was.
      installed_version_ = archive->version();
    }
    // The bytes are on disk now: the archive and its offer are not needed any more.
    resources_.close(integer_arg(args, "bytesRid"));
    // Both closes run without mutex_ held, because the closer calls forget(), which locks it, and
    // a std::mutex cannot be locked twice by one thread. `updateRid` is optional.
    if (args.contains("updateRid")) resources_.close(integer_arg(args, "updateRid"));
    return json(nullptr);
  }

  RestartPlan restart_plan() {
    std::lock_guard lock(mutex_);
    // The empty plan means restarting the program that runs now.
    if (installed_version_.empty() || !updater_) return {};
    return {updater_->installed_executable(), updater_->settings().layout.directory,
            installed_version_};
  }

  // The updater is told to stop before the lock is taken. Closers stay in the registry, and
  // running one afterwards finds nothing to erase.
  void cancel() {
    if (updater_) updater_->cancel();
    std::lock_guard lock(mutex_);
    offers_.clear();
    archives_.clear();
  }

 private:
  template <class T>
  std::shared_ptr<T> find(const std::map<std::int64_t, std::shared_ptr<T>>& from,
                          std::int64_t rid) {
    // `from` has to be one of this object's maps, as mutex_ guards only those. An unknown id gives
    // a null pointer.
    std::lock_guard lock(mutex_);
    const auto it = from.find(rid);
    return it == from.end() ? nullptr : it->second;
  }
  // Offer and archive ids come from the same counter, so an id is in at most one map and one
  // function serves both kinds.
  void forget(std::int64_t rid) {
    std::lock_guard lock(mutex_);
    offers_.erase(rid);
    archives_.erase(rid);
  }

  upd::Result<upd::Updater> updater_;
  PagePost post_;
  ResourceRegistry& resources_;
  std::mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<upd::UpdateDescriptor>> offers_;
  std::map<std::int64_t, std::shared_ptr<upd::VerifiedArchive>> archives_;
  // Empty until an install succeeds; restart_plan() relies on that.
  std::string installed_version_;
};

}  // namespace

UpdaterCommands register_updater_commands(CommandDispatcher& dispatcher,
                                          upd::Result<upd::Updater> updater, PagePost post,
                                          ResourceRegistry& resources) {
  // The command handlers and the two returned callbacks share ownership, so the state lives until
  // the last of them is gone.
  auto state = std::make_shared<UpdaterState>(std::move(updater), std::move(post), resources);
  // Network and unpacking are slow: they run on their own ordered thread, so the store and the
  // log stay responsive while an archive downloads.
  dispatcher.add_sync(
      "plugin:updater|check", [state](const json& args) { return state->check(args); },
      RunOn::kLongRunning);
  dispatcher.add_sync(
      "plugin:updater|download", [state](const json& args) { return state->download(args); },
      RunOn::kLongRunning);
  dispatcher.add_sync(
      "plugin:updater|install", [state](const json& args) { return state->install(args); },
      RunOn::kLongRunning);
  dispatcher.add_sync(
      "plugin:updater|download_and_install",
      [state](const json& args) -> Result<json> {
        auto bytes = state->download(args);
        if (!bytes.ok()) return bytes;
        json install_args = args;
        // Feeds the download's id into install: if the download answers 7, install sees `bytesRid`
        // 7 beside the page's own arguments. A failed download returns its error and nothing is
        // installed.
        install_args["bytesRid"] = *bytes;
        return state->install(install_args);
      },
      RunOn::kLongRunning);
  return {[state] { return state->restart_plan(); }, [state] { state->cancel(); }};
}

}  // namespace vorn
