#pragma once
// Environment folders: a tree per organisation that groups environments in the sidebar.
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

class FolderRepository {
 public:
  explicit FolderRepository(Connection& connection) : db_(connection) {}

  Folder create(std::int64_t enterprise_id, std::optional<std::int64_t> parent_id,
                std::int64_t user_id, const std::string& name, const std::string& emoji);
  std::optional<Folder> by_id(std::int64_t id);
  // Every folder of the organisation, oldest first.
  std::vector<Folder> of_enterprise(std::int64_t enterprise_id);
  void rename(std::int64_t id, const std::string& name, const std::string& emoji);
  void move(std::int64_t id, std::optional<std::int64_t> parent_id);
  // Deletes it; its sub-folders and environments move up to its parent (call in a transaction).
  void remove(std::int64_t id);
  // True when `folder_id` is `ancestor_id` or lies anywhere below it.
  bool is_within(std::int64_t folder_id, std::int64_t ancestor_id);
  // The path from the root down to the folder (itself included).
  std::vector<Folder> path_to(std::int64_t id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
