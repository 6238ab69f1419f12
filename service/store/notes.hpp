#pragma once
// Notes and their folders. A note or folder with a card belongs to that card (everyone who sees
// the card reads it); one without is its owner's own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct NoteFolder {
  std::int64_t id = 0;
  std::int64_t enterprise_id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> parent_id;
  std::optional<std::int64_t> card_id;
  std::string name;
  std::string emoji;
  std::string color;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct NewNote {
  std::int64_t enterprise_id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> folder_note_id;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::string info;
  std::string status = "Ativa";
};

class NoteRepository {
 public:
  explicit NoteRepository(Connection& connection) : db_(connection) {}

  // A note that is not in the trash.
  std::optional<CardNote> live_by_id(std::int64_t id);
  // The card's notes that are not in the trash, most recently changed first.
  std::vector<CardNote> of_card(std::int64_t card_id);
  CardNote create(const NewNote& note);
  void update(std::int64_t id, const std::optional<std::string>& title,
              const std::optional<std::string>& description, const std::string& info);
  void move(std::int64_t id, std::optional<std::int64_t> folder_id);
  // To the trash, with the moment it was deleted.
  void to_trash(std::int64_t id);

  std::optional<NoteFolder> folder(std::int64_t id);
  std::vector<NoteFolder> folders_of_card(std::int64_t card_id);
  NoteFolder create_folder(const NoteFolder& folder);
  void update_folder(std::int64_t id, const std::string& name, const std::string& emoji,
                     const std::string& color);
  void move_folder(std::int64_t id, std::optional<std::int64_t> parent_id);
  // Its notes and sub-folders go to its parent.
  void remove_folder(std::int64_t id);
  // 1 for a root folder.
  int depth_of(std::int64_t folder_id);
  // Levels of folders under it (0 without sub-folders).
  int height_of(std::int64_t folder_id);
  // Whether `folder_id` is `ancestor_id` or inside it.
  bool is_within(std::int64_t folder_id, std::int64_t ancestor_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
