// Comments and card uploads through Application::handle: who may read, write, edit and delete
// comments, mentions in both shapes, attachments, and that uploaded files are refused when they
// cannot be stored safely and served back only as downloads to the organisation's members.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/card_people_fixture.hpp"
#include "push/recording_subscriber.hpp"

namespace vorn {
namespace {

using nlohmann::json;
using testing::FilePart;

// Each helper fills in what the endpoints expect from the fixture's card, organisation and users,
// so a test names just the caller and what varies. The tests act through HTTP and then look at the
// reply, the notifications table, the uploads folder or the push frames.
class CommentsTest : public testing::CardPeopleFixture {
 protected:
  Reply comment(const std::string& who, const std::string& text,
                const std::vector<std::string>& mentions = {},
                const std::vector<FilePart>& files = {}) {
    // A list of pairs, not a map: a form may repeat a field name, and `mentions[]` below is added
    // once for each mention.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"comment", text},
        {"card_id", std::to_string(card_id)},
        {"enterprise_id", std::to_string(demo_id)},
        {"user_id", std::to_string(id_of(who))},
        {"name_user", who}};
    for (const auto& m : mentions) fields.emplace_back("mentions[]", m);
    return multipart(who, "/api/comments", fields, files);
  }

  // The path holds the caller's own user id, the card and the organisation, in that order. Asking
  // with another user's id in the first place is refused with 403.
  std::string list_path(const std::string& who) {
    return "/api/comments/" + std::to_string(id_of(who)) + "/" + std::to_string(card_id) + "/" +
           std::to_string(demo_id);
  }

  // Reads the notifications straight from the database. Sorting by name makes the result
  // independent of insertion order, and a member told twice would appear twice, so comparing the
  // whole list also catches repeated notices.
  std::vector<std::string> mentioned(const std::string& type) {
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT u.name FROM notifications n JOIN users u ON u.id = n.user_id "
        "WHERE n.card_id = ? AND json_extract(n.context, '$.type') = ? ORDER BY u.name",
        card_id, type);
    std::vector<std::string> names;
    while (q->step()) names.push_back(q->text(0));
    return names;
  }

  // Counts the entries directly inside the uploads folder. Tests compare counts taken before and
  // after an action, so files already there don't matter; the iterator throws if the folder
  // doesn't exist.
  std::size_t stored_files() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& f :
         std::filesystem::directory_iterator(dir / "data" / "uploads"))
      ++n;
    return n;
  }
};

TEST_F(CommentsTest, ReadingAndWritingFollowTheRightsInTheCardsEnvironment) {
  // `list` and `write` are the statuses expected for reading and for posting. 403 goes to someone
  // who sees the card but lacks the right; 404 goes to someone who may not learn that the card
  // exists.
  struct Case {
    const char* who;
    int list;
    int write;
  };
  // The order of the rows matters further down: the three callers that get 201 leave three
  // comments, the owner's first and the commenter's last.
  for (const Case& c :
       {Case{"owner", 200, 201}, Case{"editor", 200, 201}, Case{"commenter", 200, 201},
        Case{"viewer", 200, 403}, Case{"stranger", 404, 404}, Case{"outsider", 404, 404}}) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(as(c.who, "GET", list_path(c.who)).status, c.list);
    EXPECT_EQ(comment(c.who, std::string("Olá de ") + c.who).status, c.write);
  }
  const Reply listed = as("viewer", "GET", list_path("viewer"));
  // ASSERT rather than EXPECT, so the test stops here instead of indexing entries that are not
  // there.
  ASSERT_EQ(listed.body["comments"].size(), 3u);
  EXPECT_EQ(listed.body["comments"][0]["comment"], "Olá de owner");
  EXPECT_EQ(listed.body["comments"][2]["name_user"], "commenter");
  // The list is the caller's own, in the card's organisation.
  EXPECT_EQ(as("viewer", "GET", list_path("owner")).status, 403);
  EXPECT_EQ(
      as("owner", "GET",
         "/api/comments/" + std::to_string(id_of("owner")) + "/" + std::to_string(card_id) + "/999")
          .status,
      404);
}

TEST_F(CommentsTest, OnlyTheAuthorEditsOrDeletesAComment) {
  // Written by the commenter so that the owner and the editor can be tried on it: a higher right
  // in the environment doesn't extend to other people's comments.
  const Reply made = comment("commenter", "Primeira versão");
  ASSERT_EQ(made.status, 201) << made.raw.body;
  // `dump()` of a numeric id gives its bare digits, which can go straight into the path.
  const std::string path = "/api/comments/" + made.body["comment"]["id"].dump();
  struct Case {
    const char* who;
    int status;
  };
  for (const Case& c : {Case{"owner", 403}, Case{"editor", 403}, Case{"viewer", 403},
                        Case{"stranger", 404}, Case{"outsider", 404}}) {
    SCOPED_TRACE(c.who);
    // An edit is a multipart form with `_method=PUT` in the query, the same shape that carries new
    // attachments in the tests below.
    EXPECT_EQ(multipart(c.who, path + "?_method=PUT", {{"comment", "Trocado"}}).status, c.status);
    EXPECT_EQ(as(c.who, "DELETE", path).status, c.status);
  }
  const Reply edited =
      multipart("commenter", path + "?_method=PUT", {{"comment", "Segunda versão"}});
  ASSERT_EQ(edited.status, 200) << edited.raw.body;
  EXPECT_EQ(edited.body["comment"]["comment"], "Segunda versão");
  // Deletion comes last because it ends the comment: the list is then empty, and a second DELETE
  // by the author finds nothing and gets 404.
  EXPECT_EQ(as("commenter", "DELETE", path).status, 200);
  EXPECT_EQ(as("owner", "GET", list_path("owner")).body["comments"].size(), 0u);
  EXPECT_EQ(as("commenter", "DELETE", path).status, 404);
}

TEST_F(CommentsTest, EmptyCommentsAreRefusedAndAttachmentOnlyOnesAccepted) {
  // Text made of blanks and line breaks counts as empty, just like no text at all.
  for (const char* text : {"", "   \n "}) {
    const Reply r = comment("editor", text);
    EXPECT_EQ(r.status, 422) << r.raw.body;
    EXPECT_TRUE(r.body["errors"].contains("comment"));
  }
  EXPECT_EQ(as("owner", "GET", list_path("owner")).body["comments"].size(), 0u);
  // The same empty text passes once a file comes with it. In the literal, `P` is not a hex digit,
  // so the escape ends after `\x89` and the data starts with that single byte.
  const Reply only_file =
      comment("editor", "", {}, {{"attachments[]", "foto.png", "image/png", "\x89PNG....."}});
  ASSERT_EQ(only_file.status, 201) << only_file.raw.body;
  const json attachment = only_file.body["comment"]["attachments"][0];
  EXPECT_EQ(attachment["original_name"], "foto.png");
  EXPECT_EQ(attachment["kind"], "image");
  EXPECT_TRUE(attachment["url"].get<std::string>().starts_with("http://127.0.0.1:9999/api/"));
  // Removing its only attachment without a text would leave it empty.
  const std::string path = "/api/comments/" + only_file.body["comment"]["id"].dump();
  // Text and attachments are judged as they would stand after the edit: no text and one attachment
  // minus one leaves nothing, hence 422.
  const Reply emptied =
      multipart("editor", path + "?_method=PUT",
                {{"comment", ""}, {"delete_attachments[]", attachment["id"].dump()}});
  EXPECT_EQ(emptied.status, 422);
  // An attachment id the comment doesn't have is an error, not something to skip silently.
  EXPECT_EQ(multipart("editor", path + "?_method=PUT", {{"delete_attachments[]", "999999"}}).status,
            422);
}

TEST_F(CommentsTest, MentionsInBothShapesNotifyTheMembersWhoSeeTheCard) {
  // The first shape is a JSON record sent as text, where `user_id` names the member and `id` is
  // not a user id. The second shape, used for the stranger below, is the bare user id as text.
  const std::string as_record = json{
      {"type", "mention"},
      {"value", "viewer"},
      {"user_id", id_of("viewer")},
      {"id", "a1b2c3d4e5"}}.dump();
  // The stranger belongs to the organisation but cannot see the card: stored, not told.
  const Reply made = comment("editor", "@viewer e @stranger, vejam",
                             {as_record, std::to_string(id_of("stranger"))});
  ASSERT_EQ(made.status, 201) << made.raw.body;
  EXPECT_EQ(made.body["comment"]["mentions"].size(), 2u);
  EXPECT_EQ(mentioned("comment_mention"), std::vector<std::string>{"viewer"});
  // Editing adds the commenter by bare id: only the newly mentioned member is told.
  const std::string path = "/api/comments/" + made.body["comment"]["id"].dump() + "?_method=PUT";
  // The form lists every mention the comment should have, the viewer's old one included, not just
  // the added one.
  const Reply edited = multipart("editor", path,
                                 {{"comment", "@viewer @commenter"},
                                  {"mentions[]", std::to_string(id_of("viewer"))},
                                  {"mentions[]", std::to_string(id_of("commenter"))}});
  ASSERT_EQ(edited.status, 200) << edited.raw.body;
  // The viewer was mentioned both times but appears once. A second notice would make the list
  // commenter, viewer, viewer and fail the comparison.
  EXPECT_EQ(mentioned("comment_mention"), (std::vector<std::string>{"commenter", "viewer"}));

  struct Bad {
    const char* name;
    std::string entry;
  };
  // One bad entry refuses the whole comment. In turn: text that doesn't parse, a record without
  // `user_id`, an id that can't belong to a user, and a real user from outside the organisation.
  for (const Bad& b : {Bad{"not json", "{type: mention"}, Bad{"no user", R"({"value":"x"})"},
                       Bad{"zero", "0"}, Bad{"outsider", std::to_string(id_of("outsider"))}}) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(comment("editor", "oi", {b.entry}).status, 422);
  }
}

TEST_F(CommentsTest, ChangesReachOtherWindowsWithTheActorAndWriteHistory) {
  auto watcher = std::make_shared<push::RecordingSubscriber>("2.2");
  // The watcher must subscribe before the comment is posted, because it records just the frames
  // sent from then on. The channel is that of the card's environment, which anyone with the board
  // open would listen to.
  app->hub().registry().subscribe(
      "private-enterprise." + std::to_string(demo_id) + ".environment." + environment["id"].dump(),
      watcher);
  const Reply made = comment("editor", "Ao vivo");
  ASSERT_EQ(made.status, 201);
  ASSERT_EQ(as("editor", "DELETE", "/api/comments/" + made.body["comment"]["id"].dump()).status,
            200);
  std::vector<std::string> events;
  for (const auto& f : watcher->frames) {
    // A frame's `data` is itself JSON text inside the frame, so it needs a second parse.
    const json data = json::parse(f["data"].get<std::string>());
    // History frames are reduced to "type field", for example "add comment", and skip the actor
    // and card checks, which apply to the comment events.
    if (f["event"] == "card.history_appended") {
      events.push_back(data["entry"]["type"].get<std::string>() + " " +
                       data["entry"]["field"].get<std::string>());
      continue;
    }
    events.push_back(f["event"]);
    EXPECT_EQ(data["actor_id"], id_of("editor"));
    EXPECT_EQ(data["card_id"], card_id);
  }
  // The order is part of the check: for both actions the history entry arrives before the comment
  // event.
  EXPECT_EQ(events, (std::vector<std::string>{"add comment", "comment.created", "remove comment",
                                              "comment.deleted"}));
}

TEST_F(CommentsTest, UploadsThatCannotBeStoredSafelyAreRefusedAndLeaveNothing) {
  // Taken before any upload, so the final comparison shows whether a refused file left something
  // on disk.
  const std::size_t before = stored_files();
  struct Case {
    const char* name;
    FilePart file;
    int status;
  };
  // 50 * 1024 * 1024 + 1 = 52,428,801 bytes, one more than 50 MiB. This case expects 413 where the
  // other refusals expect 422.
  const std::string over(50 * 1024 * 1024 + 1, 'x');
  // The names cover a step to a parent folder, a folder inside the name, and a program ending in
  // upper case, which must not get through because of its spelling.
  for (const Case& c :
       {Case{"parent step", {"file", "../../etc/passwd", "text/plain", "x"}, 422},
        Case{"directory", {"file", "notas/plano.txt", "text/plain", "x"}, 422},
        Case{"empty", {"file", "vazio.txt", "text/plain", ""}, 422},
        Case{"program", {"file", "setup.EXE", "application/octet-stream", "MZ"}, 422},
        Case{"over the limit", {"file", "grande.bin", "application/octet-stream", over}, 413},
        Case{"no file", {"other", "a.txt", "text/plain", "x"}, 422}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(multipart("editor", "/api/annotation/store-file",
                        {{"card_id", std::to_string(card_id)}}, {c.file})
                  .status,
              c.status);
    // The "no file" case is wrong just in its field name. Sent as `attachments[]` the same file
    // would be an ordinary attachment, so it has no counterpart for comments.
    if (c.file.field != "file") continue;
    EXPECT_EQ(comment("editor", "anexo", {},
                      {{"attachments[]", c.file.filename, c.file.type, c.file.data}})
                  .status,
              c.status);
  }
  // Neither route may leave a file behind, and the refused comments must not exist without their
  // attachment either.
  EXPECT_EQ(stored_files(), before);
  EXPECT_EQ(as("owner", "GET", list_path("owner")).body["comments"].size(), 0u);
  // Who may put files in a card's description: its editors.
  const FilePart ok{"file", "a.txt", "text/plain", "x"};
  // The file itself is acceptable, so the status comes from the caller's right alone: the viewer
  // sees the card and gets 403, the outsider gets 404.
  EXPECT_EQ(multipart("viewer", "/api/annotation/store-file",
                      {{"card_id", std::to_string(card_id)}}, {ok})
                .status,
            403);
  EXPECT_EQ(multipart("outsider", "/api/annotation/store-file",
                      {{"card_id", std::to_string(card_id)}}, {ok})
                .status,
            404);
}

TEST_F(CommentsTest, StoredFilesAreDownloadsForTheOrganisationOnly) {
  // `served_type` is the content type expected on download, which may differ from the one the
  // client declared.
  struct Case {
    FilePart file;
    std::string served_type;
  };
  // HTML and SVG can carry script, so they come back as plain bytes whatever type was declared;
  // the PNG keeps its image type.
  for (const Case& c :
       {Case{{"file", "pagina.html", "text/html", "<script>parent.hacked=1</script>"},
             "application/octet-stream"},
        Case{{"file", "desenho.svg", "image/svg+xml", "<svg onload=\"alert(1)\"/>"},
             "application/octet-stream"},
        Case{{"file", "foto.png", "image/png", "\x89PNG"}, "image/png"}}) {
    SCOPED_TRACE(c.file.filename);
    const Reply up = multipart("editor", "/api/annotation/store-file",
                               {{"card_id", std::to_string(card_id)}}, {c.file});
    ASSERT_EQ(up.status, 201) << up.raw.body;
    EXPECT_EQ(up.body["file"]["name"], c.file.filename);
    // The reply holds an absolute URL; cutting it from "/api/" on gives the path the test client
    // needs.
    const std::string url = up.body["file"]["url"];
    const std::string path = url.substr(url.find("/api/"));
    // Stored under a generated name, never the client's.
    EXPECT_EQ(path.find(c.file.filename), std::string::npos);
    const Reply got = as("viewer", "GET", path);
    ASSERT_EQ(got.status, 200);
    // The content returns byte for byte. Just the headers around it keep a browser from showing it
    // as a page: attachment, no type sniffing, and a sandbox policy.
    EXPECT_EQ(got.raw.body, c.file.data);
    EXPECT_EQ(got.raw.header("content-type"), c.served_type);
    EXPECT_TRUE(got.raw.header("content-disposition").starts_with("attachment;"));
    EXPECT_EQ(got.raw.header("x-content-type-options"), "nosniff");
    EXPECT_NE(got.raw.header("content-security-policy").find("sandbox"), std::string::npos);
    // A signed-in user of another organisation gets 404, a request without a session 401.
    EXPECT_EQ(as("outsider", "GET", path).status, 404);
    EXPECT_EQ(call("GET", path).status, 401);
  }
  // `..%2F` decodes to `../`, a step out of the uploads folder towards the database file. Even a
  // member of the organisation gets 404 for it.
  EXPECT_EQ(as("viewer", "GET", "/api/annotation/files/..%2Fvorn.sqlite3").status, 404);
}

TEST_F(CommentsTest, EditingAttachmentsAddsAndRemovesTheirFiles) {
  const Reply made =
      comment("editor", "Com anexo", {}, {{"attachments[]", "a.pdf", "application/pdf", "%PDF"}});
  ASSERT_EQ(made.status, 201);
  const json first = made.body["comment"]["attachments"][0];
  // Counted with the first file in place. The edit removes one file and adds one, so the count
  // must be the same afterwards, and deleting the comment must bring it down by one.
  const std::size_t with_one = stored_files();
  // The form has no `comment` field, and a missing field keeps the old text, unlike an empty one:
  // "Com anexo" is still there below.
  const Reply edited =
      multipart("editor", "/api/comments/" + made.body["comment"]["id"].dump() + "?_method=PUT",
                {{"delete_attachments[]", first["id"].dump()}},
                {{"attachments[]", "b.mp4", "video/mp4", "...."}});
  ASSERT_EQ(edited.status, 200) << edited.raw.body;
  ASSERT_EQ(edited.body["comment"]["attachments"].size(), 1u);
  EXPECT_EQ(edited.body["comment"]["attachments"][0]["kind"], "video");
  EXPECT_EQ(edited.body["comment"]["comment"], "Com anexo");
  EXPECT_EQ(stored_files(), with_one);
  const std::string old_path =
      first["url"].get<std::string>().substr(first["url"].get<std::string>().find("/api/"));
  // The removed attachment's old address must stop working, not merely vanish from the comment.
  EXPECT_EQ(as("editor", "GET", old_path).status, 404);
  ASSERT_EQ(as("editor", "DELETE", "/api/comments/" + made.body["comment"]["id"].dump()).status,
            200);
  EXPECT_EQ(stored_files(), with_one - 1);
}

}  // namespace
}  // namespace vorn
