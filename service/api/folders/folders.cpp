/*
 * Serves the /api/folder routes: two handlers read an organisation's folders and the other four
 * create, rename, move or delete one. A handler first identifies the user, then settles the
 * organisation, either from the request (listing and creating) or from the addressed folder
 * itself. The reading handlers build a Tree for that single request and turn it into nested JSON.
 * The writing handlers demand an organisation admin, change the store and only then publish a
 * "folder.updated" event. Field errors are gathered and thrown together before anything is
 * written.
 */
#include "api/folders/folders.hpp"

#include <map>

#include "api/environments/environment_access.hpp"
#include "api/environments/environment_texts.hpp"
#include "api/live/live_events.hpp"
#include "api/organisations/organisation_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/folders.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = environment_texts;

// Both limits are compared with std::string::size(), so they count bytes, not characters: 128
// letters of two bytes each in UTF-8 make 256 and fail the name check.
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxEmoji = 64;

// Records a failure and carries on, so one response can report several bad fields. Nothing stops
// the handler until it calls throw_if_any().
void check(http::ValidationErrors& errors, bool ok, const store::User& user, const char* field) {
  if (!ok) errors.add(field, Texts(user)(organisation_texts::kInvalidField, {{"field", field}}));
}

// The folders of an organisation with the environments the caller sees, as a tree.
class Tree {
 public:
  Tree(store::Connection& db, const store::User& user, const Access& org)
      : visible_(visible_environments(db, user, org)) {
    for (auto& f : store::FolderRepository(db).of_enterprise(org.enterprise.id)) {
      const std::int64_t id = f.id;
      folders_.emplace(id, std::move(f));
    }
    // A second pass, because a parent may come later in the list than its child. Key 0 stands for
    // the root and also takes folders whose parent was not loaded, so they stay reachable. Folders
    // 3 (no parent), 5 (parent 3) and 8 (parent 40, not loaded) give children_[0] = {3, 8} and
    // children_[3] = {5}. Walking the map puts siblings in ascending id order.
    for (const auto& [id, f] : folders_) {
      const bool has_parent = f.parent_id && folders_.contains(*f.parent_id);
      children_[has_parent ? *f.parent_id : 0].push_back(id);
    }
    // Environments follow the same rule: one whose folder was not loaded is shown at the root
    // instead of vanishing from the answer.
    for (const auto& e : visible_.list) {
      const bool in_folder = e.folder_id && folders_.contains(*e.folder_id);
      environments_[in_folder ? *e.folder_id : 0].push_back(&e);
    }
  }

  bool contains(std::int64_t folder_id) const { return folders_.contains(folder_id); }

  // A folder entry: the folder with its environments and its sub-folders in the same form.
  json entry(std::int64_t id, int depth = 0) const {
    // The id must be one that the constructor loaded; at() throws std::out_of_range for any other.
    const store::Folder& f = folders_.at(id);
    json record = folder_json(f);
    record["environments"] = environments(id);
    json children = json::array();
    // Sub-folder chains are acyclic; the depth bound only guards against a corrupt table.
    if (depth < 100) {
      // The top entry has depth 0 and the one at depth 100 no longer descends, so at most 101
      // levels come out, the last with an empty "children" array.
      if (const auto it = children_.find(id); it != children_.end())
        for (const std::int64_t child : it->second) children.push_back(entry(child, depth + 1));
    }
    record["children"] = children;
    return {{"id", id}, {"folder", record}};
  }

  json roots() const {
    json list = json::array();
    if (const auto it = children_.find(0); it != children_.end())
      for (const std::int64_t id : it->second) list.push_back(entry(id));
    return list;
  }

  // Environments of a folder (0: the root).
  json environments(std::int64_t folder_id) const {
    json list = json::array();
    if (const auto it = environments_.find(folder_id); it != environments_.end())
      for (const auto* e : it->second) list.push_back(environment_json(*e, visible_.view_of(*e)));
    return list;
  }

 private:
  VisibleEnvironments visible_;
  std::map<std::int64_t, store::Folder> folders_;
  std::map<std::int64_t, std::vector<std::int64_t>> children_;
  // The pointers refer to elements of visible_.list, so that list must not change once the
  // constructor has run, and a copied Tree would still point into the original.
  std::map<std::int64_t, std::vector<const store::Environment*>> environments_;
};

// `user_id`, when given, must be the caller: the tree is always the caller's own view.
void require_own_user(const http::Request& request, const store::User& user) {
  // A missing or empty value passes. For caller 7, a value that parses to 8 is refused.
  const auto asked = request.query_value("user_id");
  if (asked && !asked->empty() && parse_id(*asked) != user.id) throw http::HttpError::forbidden();
}

// Missing and empty both become nullopt, meaning that the request names no organisation.
std::optional<std::int64_t> query_enterprise(const http::Request& request) {
  const auto asked = request.query_value("enterprise_id");
  if (!asked || asked->empty()) return std::nullopt;
  return parse_id(*asked);
}

// A folder paired with the caller's access to the organisation that owns it. require_folder fills
// it only after finding a role for the caller there.
struct FolderAccess {
  Access organisation;
  store::Folder folder;
};

// A folder of an organisation the caller belongs to; 404 otherwise, as for no folder at all.
FolderAccess require_folder(store::Connection& db, const store::User& user,
                            std::optional<store::Folder> folder) {
  // Built once and thrown for each failure below, so a caller cannot tell a folder of a foreign
  // organisation from one that does not exist.
  const http::HttpError not_found(404, Texts(user)(texts::kFolderNotFound));
  if (!folder) throw not_found;
  store::OrganisationRepository organisations(db);
  const auto enterprise = organisations.by_id(folder->enterprise_id);
  const auto role = organisations.role_of(user.id, folder->enterprise_id);
  if (!enterprise || !role) throw not_found;
  return {{*enterprise, effective_role(*enterprise, *role, user.id)}, std::move(*folder)};
}

// An id of zero or less skips the query and ends in the same 404 as an unknown folder.
FolderAccess folder_named(store::Connection& db, const store::User& user, std::string_view id) {
  const std::int64_t folder_id = parse_id(id);
  return require_folder(
      db, user, folder_id > 0 ? store::FolderRepository(db).by_id(folder_id) : std::nullopt);
}

// "folder.updated" on the organisation channel: `action` is "created", "updated", "moved" or
// "deleted".
void folder_updated(LiveEvents& events, const store::Folder& folder, const char* action,
                    std::int64_t actor_id) {
  // This only adds the event; the calling handler must still call publish().
  events.add(enterprise_channel(folder.enterprise_id), "folder.updated",
             {{"folder", folder_json(folder)}, {"action", action}}, actor_id);
}

http::Response tree(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  require_own_user(request, user);
  const Access org = require_scope_organisation(*db, user, request, query_enterprise(request));
  const Tree t(*db, user, org);
  return http::Response::json({{"folders", t.roots()}, {"environments", t.environments(0)}});
}

http::Response read(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  require_own_user(request, user);
  const FolderAccess a = folder_named(*db, user, request.param("folder"));
  const Tree t(*db, user, a.organisation);
  json path = json::array();
  // The breadcrumb keeps the order in which path_to returns the folders.
  for (const auto& f : store::FolderRepository(*db).path_to(a.folder.id))
    path.push_back({{"id", f.id}, {"name", f.name}, {"type", "FOLDER"}});
  // entry() wraps the record as {"id", "folder"} for use in lists; here only the inner record is
  // wanted.
  return http::Response::json({{"folder", t.entry(a.folder.id)["folder"]}, {"breadcrumb", path}});
}

// A parent folder: none (the root) or one of the same organisation.
std::optional<std::int64_t> parent_of(store::Connection& db, std::optional<std::int64_t> parent_id,
                                      std::int64_t enterprise_id, const store::User& user,
                                      http::ValidationErrors& errors, const char* field) {
  if (!parent_id) return std::nullopt;
  const auto parent = *parent_id > 0 ? store::FolderRepository(db).by_id(*parent_id) : std::nullopt;
  // An unknown parent and one from another organisation give the same field error.
  check(errors, parent && parent->enterprise_id == enterprise_id, user, field);
  // The id is returned even when the check failed, so callers must run errors.throw_if_any()
  // before using it.
  return parent_id;
}

http::Response create(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access org =
      require_scope_organisation(*db, user, request, nullable_id_field(body, "enterprise_id"));
  require_organisation_admin(org, user);
  const std::string name = trimmed(string_field(body, "name"));
  const std::string emoji = trimmed(string_field(body, "emoji"));
  http::ValidationErrors errors;
  check(errors, !name.empty() && name.size() <= kMaxName, user, "name");
  check(errors, emoji.size() <= kMaxEmoji, user, "emoji");
  const auto parent_id = parent_of(*db, nullable_id_field(body, "parent_id"), org.enterprise.id,
                                   user, errors, "parent_id");
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  const store::Folder folder =
      store::FolderRepository(*db).create(org.enterprise.id, parent_id, user.id, name, emoji);
  folder_updated(events, folder, "created", user.id);
  events.publish();
  return http::Response::json(
      201, {{"folder", folder_json(folder)}, {"message", Texts(user)(texts::kFolderCreated)}});
}

// Renames; the folder keeps its place (the client always sends `parent_id` null here).
http::Response update(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const FolderAccess a = folder_named(*db, user, request.param("folder"));
  require_organisation_admin(a.organisation, user);
  const std::string name = trimmed(string_field(body, "name"));
  // Leaving "emoji" out keeps the stored one, while an empty text passes the size check and
  // replaces it.
  const std::string emoji =
      body.contains("emoji") ? trimmed(string_field(body, "emoji")) : a.folder.emoji;
  http::ValidationErrors errors;
  check(errors, !name.empty() && name.size() <= kMaxName, user, "name");
  check(errors, emoji.size() <= kMaxEmoji, user, "emoji");
  errors.throw_if_any();
  LiveEvents events(ctx.broadcaster(), request);
  store::FolderRepository folders(*db);
  folders.rename(a.folder.id, name, emoji);
  // Read again because a.folder still holds the old name and emoji, while the event and the
  // response need the new ones.
  const store::Folder folder = folders.by_id(a.folder.id).value();
  folder_updated(events, folder, "updated", user.id);
  events.publish();
  return http::Response::json(
      {{"folder", folder_json(folder)}, {"message", Texts(user)(texts::kFolderUpdated)}});
}

http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const FolderAccess a = folder_named(*db, user, request.param("folder"));
  require_organisation_admin(a.organisation, user);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  store::FolderRepository(*db).remove(a.folder.id);
  // Committed before the event is added, so clients never hear of a deletion that was rolled back.
  tx.commit();
  // The row is gone by now, so the event carries the copy loaded during the access check.
  folder_updated(events, a.folder, "deleted", user.id);
  events.publish();
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kFolderDeleted)}});
}

// GET with `folder_id` and `folder_to_id` (the text "null" for the root), as the client sends it.
http::Response move(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const FolderAccess a = folder_named(*db, user, request.query_value("folder_id").value_or(""));
  require_organisation_admin(a.organisation, user);
  // Wraps the query text as a JSON field so that it goes through the same nullable_id_field
  // parsing as a request body. A missing parameter counts as "null", the root.
  const json target = {{"folder_to_id", request.query_value("folder_to_id").value_or("null")}};
  http::ValidationErrors errors;
  const auto parent_id = parent_of(*db, nullable_id_field(target, "folder_to_id"),
                                   a.organisation.enterprise.id, user, errors, "folder_to_id");
  errors.throw_if_any();
  store::FolderRepository folders(*db);
  // Refuses a target inside the folder being moved. If 5 lies in 3, moving 3 into 5 would make
  // each the other's parent, and Tree::roots() would reach neither.
  if (parent_id && folders.is_within(*parent_id, a.folder.id))
    throw http::HttpError(422, Texts(user)(texts::kFolderIntoItself));
  LiveEvents events(ctx.broadcaster(), request);
  folders.move(a.folder.id, parent_id);
  // Loaded after the move so that the event shows the new parent.
  folder_updated(events, folders.by_id(a.folder.id).value(), "moved", user.id);
  events.publish();
  return http::Response::json({{"success", true}, {"message", Texts(user)(texts::kFolderMoved)}});
}

}  // namespace

void register_folders(http::Router& router, ServiceContext& ctx) {
  router.get("/api/folder", handler(ctx, tree));
  // This fixed path also fits the "{folder}" pattern below, so it is registered first.
  router.get("/api/folder/move-folder-to-folder", handler(ctx, move));
  router.get("/api/folder/{folder}", handler(ctx, read));
  router.post("/api/folder", handler(ctx, create));
  router.put("/api/folder/{folder}", handler(ctx, update));
  router.del("/api/folder/{folder}", handler(ctx, remove));
}

}  // namespace vorn::api
