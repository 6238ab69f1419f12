/*
 * Gives the page its key-value stores and implements the registry that closes handles by id.
 * Loading a store answers a resource id and registers a closer for it; the later commands find the
 * store by that id. Reads share one wrapper that looks the store up first, while most changes go
 * through the store service, whose status becomes null or an error.
 */
#include "core/services/services.hpp"

namespace vorn {
namespace {

Error no_store(std::int64_t rid) {
  return Error{"no open store with resource id " + std::to_string(rid)};
}

Result<json> unit(Status status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

}  // namespace

void ResourceRegistry::add_closer(std::int64_t rid, std::function<void()> closer) {
  std::lock_guard lock(mutex_);
  // Adding a closer for an id that already has one replaces it.
  closers_[rid] = std::move(closer);
}

bool ResourceRegistry::close(std::int64_t rid) {
  std::function<void()> closer;
  {
    std::lock_guard lock(mutex_);
    const auto it = closers_.find(rid);
    if (it == closers_.end()) return false;
    // The closer is taken out under the lock but runs after it is released, so it may use the
    // registry itself. Removing it first means that of two concurrent calls only one runs it.
    closer = std::move(it->second);
    closers_.erase(it);
  }
  closer();
  return true;
}

void register_store_commands(CommandDispatcher& d, StoreService& stores,
                             ResourceRegistry& resources) {
  d.add_sync("plugin:store|load", [&stores, &resources](const json& args) -> Result<json> {
    const json options = args.contains("options") ? args["options"] : json::object();
    auto rid = stores.load(string_arg(args, "path"), options);
    if (!rid) return Error{rid.error()};
    resources.add_closer(*rid, [&stores, id = *rid] { stores.close(id); });
    return json(*rid);
  });
  d.add_sync("plugin:store|get_store", [&stores](const json& args) -> Result<json> {
    auto rid = stores.find(string_arg(args, "path"));
    // A path with no open store answers null, not an error.
    return rid ? json(*rid) : json(nullptr);
  });
  // Read commands share one shape: find the store, answer from it.
  auto reader = [&stores](auto read) {
    return [&stores, read](const json& args) -> Result<json> {
      const auto rid = integer_arg(args, "rid");
      auto store = stores.get(rid);
      if (!store) return no_store(rid);
      return read(*store, args);
    };
  };
  d.add_sync("plugin:store|get", reader([](Store& s, const json& args) {
               auto value = s.get(string_arg(args, "key"));
               // The flag tells a stored null from a missing key: `[null, true]` against `[null,
               // false]`.
               return json::array({value.value_or(nullptr), value.has_value()});
             }));
  d.add_sync("plugin:store|has", reader([](Store& s, const json& args) {
               return json(s.has(string_arg(args, "key")));
             }));
  d.add_sync("plugin:store|keys", reader([](Store& s, const json&) { return s.keys(); }));
  d.add_sync("plugin:store|values", reader([](Store& s, const json&) { return s.values(); }));
  d.add_sync("plugin:store|entries", reader([](Store& s, const json&) { return s.entries(); }));
  d.add_sync("plugin:store|length", reader([](Store& s, const json&) { return json(s.size()); }));

  d.add_sync("plugin:store|set", [&stores](const json& args) -> Result<json> {
    return unit(
        stores.set(integer_arg(args, "rid"), string_arg(args, "key"), require_arg(args, "value")));
  });
  d.add_sync("plugin:store|delete", [&stores](const json& args) -> Result<json> {
    bool existed = false;
    auto status = stores.erase(integer_arg(args, "rid"), string_arg(args, "key"), &existed);
    if (!status) return Error{status.error()};
    // Deleting an absent key is no error; the page learns from the boolean whether it was there.
    return json(existed);
  });
  d.add_sync("plugin:store|clear", [&stores](const json& args) -> Result<json> {
    return unit(stores.clear(integer_arg(args, "rid")));
  });
  d.add_sync("plugin:store|reset", [&stores](const json& args) -> Result<json> {
    return unit(stores.reset(integer_arg(args, "rid")));
  });
  d.add_sync("plugin:store|reload", [&stores](const json& args) -> Result<json> {
    return unit(stores.reload(integer_arg(args, "rid")));
  });
  d.add_sync("plugin:store|save", [&stores](const json& args) -> Result<json> {
    const auto rid = integer_arg(args, "rid");
    auto store = stores.get(rid);
    if (!store) return no_store(rid);
    return unit(store->save());
  });
}

}  // namespace vorn
