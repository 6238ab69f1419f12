#pragma once
// The records of uploaded files: which organisation a stored file belongs to (only its members
// fetch it), what it was called and what it holds.
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace vorn::store {

struct UploadFile {
  std::int64_t id = 0;
  std::string stored_name;  // the generated name under uploads/
  std::string original_name;
  std::string content_type;
  std::int64_t size = 0;
  std::int64_t enterprise_id = 0;
  std::optional<std::int64_t> user_id;
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> note_id;
  std::int64_t created_at = 0;
};

class UploadFileRepository {
 public:
  explicit UploadFileRepository(Connection& connection) : db_(connection) {}

  UploadFile add(UploadFile file);
  std::optional<UploadFile> by_stored_name(const std::string& stored_name);
  std::optional<UploadFile> by_id(std::int64_t id);
  void remove(std::int64_t id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
