/*
 * Keeps key-value data in memory as one JSON object per file and writes it back to disk. A
 * StoreService maps resource ids to open stores: a change looks the store up by id, alters it,
 * tells the listener which keys differ and schedules a save. Each Store guards its data with its
 * own mutex, apart from the one over the service's map, and outside load no disk write happens
 * with the map locked. The dirty flag ties it together: changes raise it, a successful save or a
 * reload lowers it, and timers, close and flush_all write only while it is up.
 */
#include "core/store.hpp"

#include <system_error>

#include "core/atomic_file.hpp"
#include "core/log.hpp"

namespace vorn {

// Works on the text of the path alone, without touching the disk, so the target need not exist
// yet.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& base,
                                                 const std::string& name) {
  const std::filesystem::path relative(name);
  // An absolute right-hand side would replace `base` in the `/` below, so it has to be refused
  // before joining. The root-name test also catches drive-relative names such as "C:x" on Windows.
  if (name.empty() || relative.is_absolute() || relative.has_root_name()) {
    return Error{"store path must be a relative file name: " + name};
  }
  for (const auto& part : relative) {
    // Any ".." part is refused, even one that would stay inside: "a/../b.json" fails just as
    // "../b.json" does.
    if (part == "..") return Error{"store path must stay inside the data directory: " + name};
  }
  return (base / relative).lexically_normal();
}

Result<std::unique_ptr<Store>> Store::open(std::filesystem::path file, json defaults) {
  // Defaults of another type become an empty object, because reset copies them into the data,
  // which must stay an object.
  if (!defaults.is_object()) defaults = json::object();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // The data starts as a copy, since the defaults themselves are kept for reset. An existing
    // file is taken as it is: defaults are not merged into it.
    json data = defaults;
    return std::make_unique<Store>(std::move(file), std::move(defaults), std::move(data));
  }
  auto content = read_file(file);
  if (!content) return Error{content.error()};
  // A file we cannot read as an object is the user's data: report it, never overwrite it.
  json data = json::parse(*content, nullptr, false);
  // With exceptions off, bad syntax comes back as a discarded value. "[1, 2]" parses but is an
  // array, so it needs the second test.
  if (data.is_discarded() || !data.is_object()) {
    return Error{"store file " + file.string() + " is not a valid JSON object; left untouched"};
  }
  return std::make_unique<Store>(std::move(file), std::move(defaults), std::move(data));
}

// Returns a copy made under the lock. A key stored as null gives a JSON null, while a missing key
// gives nullopt, so callers can tell the two apart.
std::optional<json> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, json value) {
  std::lock_guard lock(mutex_);
  data_[key] = std::move(value);
  dirty_ = true;
}

bool Store::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  const bool existed = data_.erase(key) > 0;
  // Erasing a missing key changes nothing, but it must not lower a flag raised by an earlier
  // unsaved change.
  dirty_ = dirty_ || existed;
  return existed;
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return data_.contains(key);
}

void Store::clear() {
  std::lock_guard lock(mutex_);
  // An explicit empty object, not a default json, which would be null: that would be saved as
  // "null" and refused by the next open.
  data_ = json::object();
  dirty_ = true;
}

void Store::reset() {
  std::lock_guard lock(mutex_);
  data_ = defaults_;
  dirty_ = true;
}

// Keys come out in sorted order, the order of the underlying map. The same holds for values and
// entries, so positions agree between them as long as nothing changes in between. An empty store
// gives [] rather than null.
json Store::keys() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(key);
  return out;
}

json Store::snapshot() const {
  std::lock_guard lock(mutex_);
  return data_;
}

json Store::values() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(value);
  return out;
}

json Store::entries() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : data_.items()) out.push_back(json::array({key, value}));
  return out;
}

std::size_t Store::size() const {
  std::lock_guard lock(mutex_);
  return data_.size();
}

Status Store::save() {
  // The lock is held through the write, so no change can slip in after the dump and then lose its
  // dirty mark below.
  std::lock_guard lock(mutex_);
  auto status = write_file_atomically(file_, data_.dump(2) + "\n");
  // After a failed write the flag stays up, so a later save or flush tries again.
  if (status) dirty_ = false;
  return status;
}

Status Store::reload() {
  // Reads into a temporary Store before taking the lock; if that fails, the current data and flag
  // are untouched. On success unsaved changes are dropped, and a file that has vanished gives the
  // defaults again.
  auto fresh = open(file_, defaults_);
  if (!fresh) return Error{fresh.error()};
  std::lock_guard lock(mutex_);
  data_ = std::move((*fresh)->data_);
  dirty_ = false;
  return ok_status();
}

bool Store::dirty() const {
  std::lock_guard lock(mutex_);
  return dirty_;
}

StoreService::StoreService(std::filesystem::path base_dir,
                           std::function<std::int64_t()> next_resource_id, Scheduler scheduler,
                           StoreChangeListener on_change)
    : base_dir_(std::move(base_dir)),
      next_resource_id_(std::move(next_resource_id)),
      scheduler_(std::move(scheduler)),
      on_change_(std::move(on_change)) {}

// Timers still queued after this find their weak pointers expired and do nothing, so pending
// changes must be written here.
StoreService::~StoreService() { flush_all(); }

// The map stays locked for the whole load, so two threads loading the same name get one store and
// one id. For a store already open, `options` is ignored.
Result<std::int64_t> StoreService::load(const std::string& name, const json& options) {
  std::lock_guard lock(mutex_);
  for (const auto& [rid, entry] : entries_) {
    if (entry.name == name) return rid;
  }
  auto file = resolve_store_path(base_dir_, name);
  if (!file) return Error{file.error()};
  json defaults = json::object();
  std::optional<std::chrono::milliseconds> auto_save = kDefaultAutoSaveDelay;
  if (options.is_object()) {
    if (const auto it = options.find("defaults"); it != options.end() && it->is_object()) {
      defaults = *it;
    }
    if (const auto it = options.find("autoSave"); it != options.end()) {
      // False leaves no delay, which schedule_save reads as no auto-save; true keeps the default
      // delay.
      if (it->is_boolean() && !it->get<bool>()) auto_save.reset();
      // Non-negative integers parsed from JSON text are held as unsigned, so 250 becomes 250 ms,
      // while a negative or fractional number keeps the default.
      if (it->is_number_unsigned()) auto_save = std::chrono::milliseconds(it->get<std::int64_t>());
    }
  }
  // Noted before the save below creates the file.
  const bool created = !std::filesystem::exists(*file);
  auto opened = Store::open(*file, std::move(defaults));
  if (!opened) return Error{opened.error()};
  Entry entry{std::shared_ptr<Store>(std::move(*opened)), name, auto_save};
  // A new store exists on disk from its first load, empty until something is set.
  if (created) {
    if (auto saved = entry.store->save(); !saved) return Error{saved.error()};
  }
  // The id is drawn only once the store is open and on disk, so a failed load uses none up.
  const auto rid = next_resource_id_();
  entries_.emplace(rid, std::move(entry));
  return rid;
}

std::optional<std::int64_t> StoreService::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [rid, entry] : entries_) {
    if (entry.name == name) return rid;
  }
  return std::nullopt;
}

// The copied shared pointer keeps the store alive even if another thread closes the id meanwhile.
// The generation counter is shared too, so bumping it through a copy counts for all copies.
std::optional<StoreService::Entry> StoreService::entry(std::int64_t rid) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(rid);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<Store> StoreService::get(std::int64_t rid) {
  auto found = entry(rid);
  return found ? found->store : nullptr;
}

// The entry leaves the map under the lock and the file is written after it is released. A failed
// save is logged, and the id is closed all the same.
bool StoreService::close(std::int64_t rid) {
  std::shared_ptr<Store> store;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(rid);
    if (it == entries_.end()) return false;
    store = it->second.store;
    entries_.erase(it);
  }
  if (store->dirty()) {
    if (auto saved = store->save(); !saved) host_log(LogLevel::kError, saved.error());
  }
  return true;
}

void StoreService::changed(std::int64_t rid, const Entry& entry, const std::string& key) {
  if (on_change_) {
    // Reads the value back from the store, so one path serves both set and erase: after an erase
    // there is none, and the listener gets null with exists false.
    auto value = entry.store->get(key);
    on_change_(rid, key, value.value_or(nullptr), value.has_value());
  }
  schedule_save(entry);
}

void StoreService::announce_differences(std::int64_t rid, const json& before, const json& after) {
  if (!on_change_) return;
  // First pass: keys that vanished or changed. The second pass adds the new ones. From {a:1, b:2}
  // to {b:3, c:4} this announces a as gone, then b as 3, then c as 4.
  for (const auto& [key, value] : before.items()) {
    const auto now = after.find(key);
    if (now == after.end()) {
      on_change_(rid, key, nullptr, false);
    } else if (*now != value) {
      on_change_(rid, key, *now, true);
    }
  }
  for (const auto& [key, value] : after.items()) {
    if (!before.contains(key)) on_change_(rid, key, value, true);
  }
}

void StoreService::schedule_save(const Entry& entry) {
  // Without a delay or a scheduler, changes stay in memory until an explicit save, close or
  // flush_all.
  if (!entry.auto_save || !scheduler_) return;
  // Debounced: only the last change of a burst writes the file.
  const auto generation = ++*entry.generation;
  // Weak pointers, so that a queued timer does not keep a closed store alive.
  std::weak_ptr<Store> weak_store = entry.store;
  std::weak_ptr<std::atomic<std::uint64_t>> weak_generation = entry.generation;
  scheduler_(*entry.auto_save, [weak_store, weak_generation, generation] {
    auto store = weak_store.lock();
    auto current = weak_generation.lock();
    // Two quick changes queue timers with generations 1 and 2. When the first fires the counter
    // reads 2, so it returns, and the second writes both changes. The dirty test skips the write
    // if a save has already been made.
    if (!store || !current || *current != generation || !store->dirty()) return;
    if (auto saved = store->save(); !saved) host_log(LogLevel::kError, saved.error());
  });
}

namespace {
Error unknown_resource(std::int64_t rid) {
  return Error{"no open store with resource id " + std::to_string(rid)};
}
}  // namespace

Status StoreService::set(std::int64_t rid, const std::string& key, json value) {
  auto found = entry(rid);
  if (!found) return unknown_resource(rid);
  found->store->set(key, std::move(value));
  changed(rid, *found, key);
  return ok_status();
}

Status StoreService::erase(std::int64_t rid, const std::string& key, bool* existed) {
  auto found = entry(rid);
  if (!found) return unknown_resource(rid);
  *existed = found->store->erase(key);
  // A missing key causes neither an event nor a timer.
  if (*existed) changed(rid, *found, key);
  return ok_status();
}

Status StoreService::clear(std::int64_t rid) {
  auto found = entry(rid);
  if (!found) return unknown_resource(rid);
  // The snapshot must precede the change, since the old values are gone afterwards.
  const json before = found->store->snapshot();
  found->store->clear();
  announce_differences(rid, before, json::object());
  schedule_save(*found);
  return ok_status();
}

Status StoreService::reset(std::int64_t rid) {
  auto found = entry(rid);
  if (!found) return unknown_resource(rid);
  const json before = found->store->snapshot();
  found->store->reset();
  announce_differences(rid, before, found->store->snapshot());
  schedule_save(*found);
  return ok_status();
}

Status StoreService::reload(std::int64_t rid) {
  auto found = entry(rid);
  if (!found) return unknown_resource(rid);
  const json before = found->store->snapshot();
  // On failure the store kept its data, so there is nothing to announce. After success no save is
  // scheduled, because reload leaves the store not dirty.
  if (auto reloaded = found->store->reload(); !reloaded) return reloaded;
  announce_differences(rid, before, found->store->snapshot());
  return ok_status();
}

void StoreService::flush_all() {
  std::vector<std::shared_ptr<Store>> stores;
  {
    std::lock_guard lock(mutex_);
    // Collects the pointers under the lock and writes after releasing it. One failed save is
    // logged and does not stop the others.
    for (const auto& [rid, entry] : entries_) stores.push_back(entry.store);
  }
  for (const auto& store : stores) {
    if (!store->dirty()) continue;
    if (auto saved = store->save(); !saved) host_log(LogLevel::kError, saved.error());
  }
}

}  // namespace vorn
