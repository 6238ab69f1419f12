// The key-value store service: JSON-object files under the application data directory, opened
// by relative name and addressed by resource id.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace vorn {

using json = nlohmann::json;
using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;
// (resource id, key, value or null, exists)
using StoreChangeListener =
    std::function<void(std::int64_t rid, const std::string& key, const json& value, bool exists)>;

// Resolves a store name inside `base`; names that are absolute or climb out are refused.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& base,
                                                 const std::string& name);

class Store {
 public:
  Store(std::filesystem::path file, json defaults, json data)
      : file_(std::move(file)), defaults_(std::move(defaults)), data_(std::move(data)) {}

  // Reads the file if it exists (it must hold a JSON object), else starts from `defaults`.
  static Result<std::unique_ptr<Store>> open(std::filesystem::path file, json defaults);

  std::optional<json> get(const std::string& key) const;
  void set(const std::string& key, json value);
  bool erase(const std::string& key);
  bool has(const std::string& key) const;
  void clear();
  void reset();
  json keys() const;
  json snapshot() const;  // a copy of the whole object
  json values() const;
  json entries() const;
  std::size_t size() const;

  Status save();
  Status reload();
  bool dirty() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  json defaults_;
  json data_;
  bool dirty_ = false;
  mutable std::mutex mutex_;
};

class StoreService {
 public:
  static constexpr std::chrono::milliseconds kDefaultAutoSaveDelay{100};

  StoreService(std::filesystem::path base_dir, std::function<std::int64_t()> next_resource_id,
               Scheduler scheduler, StoreChangeListener on_change);
  ~StoreService();

  // `options`: `autoSave` (true, false or a delay in ms), `defaults` (an object).
  Result<std::int64_t> load(const std::string& name, const json& options);
  std::optional<std::int64_t> find(const std::string& name) const;
  std::shared_ptr<Store> get(std::int64_t rid);
  bool close(std::int64_t rid);

  Status set(std::int64_t rid, const std::string& key, json value);
  Status erase(std::int64_t rid, const std::string& key, bool* existed);
  Status clear(std::int64_t rid);
  Status reset(std::int64_t rid);
  Status reload(std::int64_t rid);

  // Writes every store with unsaved changes (at quit).
  void flush_all();

 private:
  struct Entry {
    std::shared_ptr<Store> store;
    std::string name;
    std::optional<std::chrono::milliseconds> auto_save;
    std::shared_ptr<std::atomic<std::uint64_t>> generation =
        std::make_shared<std::atomic<std::uint64_t>>(0);
  };
  // Copies of an entry's handles, so the map lock is not held while a store works.
  std::optional<Entry> entry(std::int64_t rid) const;
  void changed(std::int64_t rid, const Entry& entry, const std::string& key);
  // Announces every key whose presence or value differs between `before` and `after`.
  void announce_differences(std::int64_t rid, const json& before, const json& after);
  void schedule_save(const Entry& entry);

  std::filesystem::path base_dir_;
  std::function<std::int64_t()> next_resource_id_;
  Scheduler scheduler_;
  StoreChangeListener on_change_;
  mutable std::mutex mutex_;  // guards entries_: commands run off the UI thread
  std::map<std::int64_t, Entry> entries_;
};

}  // namespace vorn
