// Card notes and note folders through Application::handle: a card's notes and folders follow the
// card (read with it, changed with "edit"), personal folders are their owner's, and the folder
// tree keeps its shape (same place, no cycles, at most five levels).
#include <gtest/gtest.h>

#include "app/card_people_fixture.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Helpers that act as a named person and expect success themselves. They use EXPECT because
// gtest's ASSERT macros need a function that returns void; a failed creation therefore returns 0
// and the test runs on.
class NotesTest : public testing::CardPeopleFixture {
 protected:
  // Asked as the owner, whoever the test is about, so that a refusal later comes from the request
  // under test and not from this lookup.
  json card_uuid() {
    return as("owner", "GET", "/api/card/" + std::to_string(card_id)).body["card"]["uuid"];
  }

  json card_notes(const std::string& who = "owner") {
    const Reply r = as(who, "GET", "/api/note/card?card_id=" + std::to_string(card_id));
    EXPECT_EQ(r.status, 200) << r.raw.body;
    return r.body;
  }

  // A null parent makes a root folder. With for_card false the body names the organisation instead
  // of the card, which makes the folder personal.
  std::int64_t folder(const std::string& who, const std::string& name, json parent = nullptr,
                      bool for_card = true) {
    json body = {{"name", name}, {"emoji", ""}, {"color", ""}, {"parent_id", parent}};
    if (for_card)
      body["card_id"] = card_uuid();
    else
      body["enterprise_id"] = demo_id;
    const Reply r = as(who, "POST", "/api/folder-note", body);
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["folder"].value("id", 0);
  }

  // Sends null title and description on purpose, so each use also covers a note without either.
  std::int64_t note(const std::string& who, json folder_id = nullptr) {
    const Reply r = as(who, "POST", "/api/note/card",
                       {{"title", nullptr},
                        {"description", nullptr},
                        {"status", "Ativa"},
                        {"enterprise_id", demo_id},
                        {"card_id", card_id},
                        {"folder_note_id", folder_id}});
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["note"].value("id", 0);
  }
};

// Runs the same requests for each role. Those who see the card without "edit" get 403 on a change,
// and those who cannot see it get 404 for everything.
TEST_F(NotesTest, ACardsNotesAreReadWithTheCardAndChangedWithEdit) {
  const std::int64_t folder_id = folder("editor", "Reuniões");
  const std::int64_t note_id = note("editor", folder_id);
  const std::string n = std::to_string(note_id);
  const std::string f = std::to_string(folder_id);
  struct Case {
    const char* who;
    int read;
    int change;
  };
  // The order matters: owner and editor both rename the note, so the last accepted title is "Pauta
  // de editor", which is checked below.
  for (const Case& c :
       {Case{"owner", 200, 200}, Case{"editor", 200, 200}, Case{"commenter", 200, 403},
        Case{"viewer", 200, 403}, Case{"stranger", 404, 404}, Case{"outsider", 404, 404}}) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(as(c.who, "GET", "/api/note/card?card_id=" + std::to_string(card_id)).status, c.read);
    EXPECT_EQ(as(c.who, "POST", "/api/note/" + n + "/update/card",
                 {{"title", std::string("Pauta de ") + c.who}})
                  .status,
              c.change);
    EXPECT_EQ(as(c.who, "PUT", "/api/folder-note/" + f, {{"name", "Atas"}}).status, c.change);
    // Creating answers 201 where an accepted change answers 200; refusals are the same for both.
    const int create = c.change == 200 ? 201 : c.change;
    EXPECT_EQ(as(c.who, "POST", "/api/note/card", {{"card_id", card_id}, {"title", "x"}}).status,
              create);
    EXPECT_EQ(
        as(c.who, "POST", "/api/folder-note", {{"name", "Nova pasta"}, {"card_id", card_uuid()}})
            .status,
        create);
  }
  const json listed = card_notes("viewer");
  ASSERT_EQ(listed["folders"].size(), 3u);  // "Atas" and the two made by the owner and editor
  // First because roots are sorted by name and "Atas" precedes "Nova pasta".
  EXPECT_EQ(listed["folders"][0]["name"], "Atas");
  ASSERT_EQ(listed["folders"][0]["notes"].size(), 1u);
  EXPECT_EQ(listed["folders"][0]["notes"][0]["title"], "Pauta de editor");
  // The notes titled "x" by the owner and the editor; the one inside "Atas" is not repeated here.
  EXPECT_EQ(listed["notes"].size(), 2u);
  for (const char* who : {"viewer", "stranger"}) {
    SCOPED_TRACE(who);
    // The viewer and the stranger are refused with different codes, so only the absence of success
    // is checked.
    EXPECT_NE(as(who, "DELETE", "/api/note/" + n).status, 200);
    EXPECT_NE(as(who, "DELETE", "/api/folder-note/" + f).status, 200);
  }
}

TEST_F(NotesTest, ADeletedNoteGoesToTheTrashWithItsTimeAndLeavesTheCount) {
  const std::int64_t note_id = note("editor");
  const auto count = [&] {
    return as("owner", "GET", "/api/card/count-data?card_id=" + std::to_string(card_id))
        .body["notes_count"];
  };
  EXPECT_EQ(count(), 1);
  ASSERT_EQ(as("editor", "DELETE", "/api/note/" + std::to_string(note_id)).status, 200);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(card_notes()["notes"].size(), 0u);
  auto db = app->database().acquire();
  // Reads the table directly, since the row must still exist with its time although the API no
  // longer shows it.
  auto q = db->query("SELECT excluded_at FROM notes WHERE id = ?", note_id);
  ASSERT_TRUE(q->step());
  EXPECT_FALSE(q->is_null(0));
  // A note in the trash is no longer found, so a second delete fails.
  EXPECT_EQ(as("editor", "DELETE", "/api/note/" + std::to_string(note_id)).status, 404);
}

TEST_F(NotesTest, PersonalFoldersAreTheirOwnersAlone) {
  // The viewer may not change the card's notes, yet can own a personal folder.
  const std::int64_t mine = folder("viewer", "Minhas ideias", nullptr, false);
  const std::string path = "/api/folder-note/" + std::to_string(mine);
  for (const char* who : {"owner", "editor", "outsider"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(as(who, "PUT", path, {{"name", "Minhas"}}).status, 404);
    EXPECT_EQ(as(who, "DELETE", path).status, 404);
    // The outsider fails the organisation check before the parent is looked at, hence 403. The
    // others pass it and fail because the parent is not their folder.
    EXPECT_EQ(as(who, "POST", "/api/folder-note",
                 {{"name", "Dentro"}, {"parent_id", mine}, {"enterprise_id", demo_id}})
                  .status,
              std::string(who) == "outsider" ? 403 : 422);
  }
  EXPECT_EQ(as("viewer", "PUT", path, {{"name", "Minhas notas"}}).status, 200);
  // A card's note cannot go into a personal folder, nor a card folder under a personal one.
  const std::int64_t card_note = note("editor");
  EXPECT_EQ(as("editor", "POST", "/api/folder-note/move-note",
               {{"note_id", card_note}, {"folder_note_id", mine}})
                .status,
            422);
  // The viewer lacks "edit", and that is checked before the parent, so the mixed tree is not even
  // considered. The owner below passes that step and gets the 422.
  EXPECT_EQ(as("viewer", "POST", "/api/folder-note",
               {{"name", "Mista"}, {"card_id", card_uuid()}, {"parent_id", mine}})
                .status,
            403);
  EXPECT_EQ(as("owner", "POST", "/api/folder-note",
               {{"name", "Mista"}, {"card_id", card_uuid()}, {"parent_id", mine}})
                .status,
            422);
}

TEST_F(NotesTest, TheFolderTreeKeepsItsShape) {
  // Five levels: a, b, c, d, e.
  std::vector<std::int64_t> chain;
  // Each folder goes under the one before it, so "e" ends at level 5 and "f" would be the sixth.
  for (const char* name : {"a", "b", "c", "d", "e"})
    chain.push_back(folder("editor", name, chain.empty() ? json(nullptr) : json(chain.back())));
  const Reply sixth = as("editor", "POST", "/api/folder-note",
                         {{"name", "f"}, {"card_id", card_uuid()}, {"parent_id", chain.back()}});
  EXPECT_EQ(sixth.status, 422);
  // `folder` is an index into the chain; 5, one past its end, stands for the separate folder
  // "lado".
  struct Case {
    const char* name;
    std::size_t folder;
    json into;
    int status;
  };
  const std::int64_t side = folder("editor", "lado");
  // The cases share one tree and run in order. The three refusals leave it as it was, then d takes
  // e under lado, and e goes to the root, leaving a > b > c for the deletion below.
  for (const Case& c :
       {Case{"into itself", 1, chain[1], 422}, Case{"into its own sub-folder", 1, chain[3], 422},
        Case{"past five levels", 5, chain[4], 422}, Case{"d and e under lado", 3, side, 200},
        Case{"e to the root", 4, nullptr, 200}}) {
    SCOPED_TRACE(c.name);
    const std::int64_t moved = c.folder < chain.size() ? chain[c.folder] : side;
    EXPECT_EQ(as("editor", "POST", "/api/folder-note/move",
                 {{"folder_id", moved}, {"folder_to_id", c.into}})
                  .status,
              c.status);
  }
  // Deleting a folder hands its notes and sub-folders to its parent.
  const std::int64_t inside = note("editor", chain[1]);
  // Removes "b" while it holds a note and "c"; both must turn up directly under "a".
  ASSERT_EQ(as("editor", "DELETE", "/api/folder-note/" + std::to_string(chain[1])).status, 200);
  const json tree = card_notes();
  json a;
  for (const auto& f : tree["folders"])
    if (f["name"] == "a") a = f;
  ASSERT_TRUE(a.is_object());
  ASSERT_EQ(a["notes"].size(), 1u);
  EXPECT_EQ(a["notes"][0]["id"], inside);
  ASSERT_EQ(a["children"].size(), 1u);
  EXPECT_EQ(a["children"][0]["name"], "c");
  for (const auto& [field, value] :
       std::vector<std::pair<std::string, json>>{{"name", "   "}, {"color", "vermelho"}}) {
    SCOPED_TRACE(field);
    json body = {{"name", "ok"}, {"card_id", card_uuid()}};
    // Spoils one field of an otherwise valid body, so the error can come from that field alone.
    body[field] = value;
    const Reply r = as("editor", "POST", "/api/folder-note", body);
    EXPECT_EQ(r.status, 422);
    EXPECT_TRUE(r.body["errors"].contains(field));
  }
}

}  // namespace
}  // namespace vorn
