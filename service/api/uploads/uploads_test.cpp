// The shared upload of the rich-text editors through Application::handle: a file for a card's
// description goes only to who may edit that card, in the card's own organisation, and a refused
// request leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/card_people_fixture.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"

namespace vorn {
namespace {

using nlohmann::json;
using testing::FilePart;

class StoreFileTest : public testing::CardPeopleFixture {
 protected:
  Reply store_for(const std::string& who, std::int64_t card, const FilePart& file,
                  Headers headers = {}) {
    return multipart(who, "/api/annotation/store-file", {{"card_id", std::to_string(card)}}, {file},
                     std::move(headers));
  }

  std::size_t stored_files() {
    const auto uploads = dir / "data" / "uploads";
    if (!std::filesystem::exists(uploads)) return 0;
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(uploads)) ++n;
    return n;
  }

  const FilePart picture{"file", "quadro.png", "image/png", "\x89PNG...."};
};

TEST_F(StoreFileTest, OnlyWhoMayEditTheCardPutsFilesInItsDescription) {
  struct Case {
    const char* who;
    int status;
  };
  for (const Case& c : {Case{"owner", 201}, Case{"editor", 201}, Case{"commenter", 403},
                        Case{"viewer", 403}, Case{"stranger", 404}, Case{"outsider", 404}}) {
    SCOPED_TRACE(c.who);
    const std::size_t before = stored_files();
    const Reply r = store_for(c.who, card_id, picture);
    EXPECT_EQ(r.status, c.status) << r.raw.body;
    EXPECT_EQ(stored_files(), before + (c.status == 201 ? 1 : 0));
    if (c.status == 201) {
      EXPECT_EQ(r.body["file"]["name"], "quadro.png");
      EXPECT_EQ(r.body["file"]["kind"], "image");
    }
  }
  // The right is settled before the file is looked at: a refused caller learns nothing of it.
  EXPECT_EQ(
      store_for("viewer", card_id, {"file", "setup.exe", "application/octet-stream", "MZ"}).status,
      403);
  // A card named by something that is not one of its ids does not fall back to the organisation.
  for (const char* named : {"", "0", "abc", "999999"}) {
    SCOPED_TRACE(named);
    EXPECT_EQ(
        multipart("editor", "/api/annotation/store-file", {{"card_id", named}}, {picture}).status,
        404);
  }
  // Nor does a card in the trash.
  ASSERT_EQ(as("owner", "DELETE", "/api/card/" + std::to_string(card_id)).status, 200);
  EXPECT_EQ(store_for("editor", card_id, picture).status, 404);
}

TEST_F(StoreFileTest, ACardOfAnotherOrganisationTakesFilesOnlyInThatOrganisation) {
  // Olga's organisation, where the editor of the demo card is also a member with "edit".
  const Reply made =
      as("outsider", "POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}});
  ASSERT_EQ(made.status, 201) << made.raw.body;
  const json other = made.body["enterprise"];
  const Reply env =
      as("outsider", "POST", "/api/environment",
         {{"name", "Deles"}, {"enterprise_id", other["id"]}, {"permission", "private"}});
  ASSERT_EQ(env.status, 201) << env.raw.body;
  const Reply col = as("outsider", "POST", "/api/pipeline",
                       {{"name", "Fila"}, {"environment_id", env.body["environment"]["id"]}});
  ASSERT_EQ(col.status, 201);
  const Reply card = as("outsider", "POST", "/api/card",
                        {{"title", "Deles"},
                         {"pipeline_id", col.body["pipeline"]["id"]},
                         {"environment_id", env.body["environment"]["id"]}});
  ASSERT_EQ(card.status, 201) << card.raw.body;
  const std::int64_t theirs = card.body["card_id"];

  const std::size_t before = stored_files();
  // Not a member there: as unknown as any card.
  EXPECT_EQ(store_for("viewer", theirs, picture).status, 404);
  {
    auto db = app->database().acquire();
    store::OrganisationRepository(*db).set_member(other["id"], id_of("editor"),
                                                  store::Role::kMember);
    store::EnvironmentRepository(*db).set_member(env.body["environment"]["id"], id_of("editor"),
                                                 store::EnvironmentRole::kEdit);
  }
  // Working in the demo organisation, a card of the other one is not reachable.
  EXPECT_EQ(
      store_for(
          "editor", theirs, picture,
          {{"x-enterprise-id",
            as("owner", "GET", "/api/user/access/enterprise/" + std::to_string(id_of("owner")))
                .body["enterprise_pivot"][0]["enterprise"]["uuid"]
                .get<std::string>()}})
          .status,
      404);
  EXPECT_EQ(stored_files(), before);

  // In its own organisation it is: the file belongs there, not to the demo organisation.
  const Reply stored =
      store_for("editor", theirs, picture, {{"x-enterprise-id", other["uuid"].get<std::string>()}});
  ASSERT_EQ(stored.status, 201) << stored.raw.body;
  const std::string url = stored.body["file"]["url"];
  const std::string path = url.substr(url.find("/api/"));
  EXPECT_EQ(as("outsider", "GET", path).status, 200);
  EXPECT_EQ(as("viewer", "GET", path).status, 404);
}

}  // namespace
}  // namespace vorn
