// Channel authorisation through Application::handle: organisation channels are signed for
// members only, the member channel for that member alone.
#include <gtest/gtest.h>
#include <sodium.h>

#include <map>

#include "app/application_fixture.hpp"
#include "push/signature.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Keeps each caller's token and user id under a short name, so the test tables can name a caller
// as text and build both the request and the member channel from it. `enterprise` comes from the
// owner's own access list, read through the API.
class ChannelAuthorisationTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // sign-ins would run on an application that did not start.
    if (HasFatalFailure()) return;
    sign_in_as("owner", "demo@vorn.local");
    sign_in_as("member", "membro@vorn.local");
    sign_up("Olga Outsider", "olga@example.com");
    sign_in_as("outsider", "olga@example.com");
    const Reply list = call("GET", "/api/user/access/enterprise/" + std::to_string(ids["owner"]),
                            nullptr, tokens["owner"]);
    // Entry 0 is read next, so the list must hold exactly one organisation.
    ASSERT_EQ(list.body["enterprise_pivot"].size(), 1u) << list.raw.body;
    enterprise = list.body["enterprise_pivot"][0]["enterprise"]["id"];
  }
  void sign_in_as(const std::string& who, const std::string& email) {
    tokens[who] = sign_in(email);
    // The id is found by token, so the token has to be stored first.
    ids[who] = user_ids[tokens[who]];
  }

  std::map<std::string, std::string> tokens;
  std::map<std::string, std::int64_t> ids;
  std::int64_t enterprise = 0;
};

TEST_F(ChannelAuthorisationTest, OrganisationChannelsAreSignedForTheirMembersOnly) {
  const std::string e = "private-enterprise." + std::to_string(enterprise);
  const std::string other = "private-enterprise." + std::to_string(enterprise + 1);
  const auto member_channel = [&](const std::string& who) {
    return e + ".user." + std::to_string(ids[who]);
  };
  struct Case {
    std::string who;
    std::string channel;
    int status;
  };
  // The id must match as text: with organisation 7, "private-enterprise.07" is refused although it
  // reads as 7. The outsider's own member channel is refused too, since the user id matches but
  // the membership is missing.
  const Case cases[] = {
      {"owner", e, 200},
      {"member", e, 200},
      {"outsider", e, 403},
      {"owner", other, 403},
      {"owner", "private-enterprise.0" + std::to_string(enterprise), 403},
      {"owner", e + "x", 403},
      {"owner", member_channel("owner"), 200},
      {"member", member_channel("member"), 200},
      {"member", member_channel("owner"), 403},
      {"outsider", member_channel("outsider"), 403},
      {"owner", member_channel("owner") + ".extra", 403},
      {"owner", e + ".users." + std::to_string(ids["owner"]), 403},
      // Environment channels follow who may see the environment (environments_test); an
      // unknown one is refused.
      {"owner", e + ".environment.999999", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who + " " + c.channel);
    const Reply r = call("POST", "/api/broadcasting/auth",
                         {{"socket_id", "123.456"}, {"channel_name", c.channel}}, tokens[c.who]);
    ASSERT_EQ(r.status, c.status) << r.raw.body;
    // The hub learns whom it signed for; a refusal vouches for nobody.
    const auto vouched = app->hub().identities().user_of("123.456", c.channel);
    if (c.status == 200) {
      // The signature covers the socket and the channel, so it is checked against both.
      EXPECT_TRUE(push::verify_channel_auth(app->hub().credentials(), "123.456", c.channel,
                                            r.body["auth"].get<std::string>()));
      EXPECT_EQ(vouched, ids[c.who]);
    } else {
      // Not "nobody": the cases share one socket id, so the owner signed earlier for this channel
      // may still be the one on record when the member is refused.
      EXPECT_NE(vouched, ids[c.who]);
    }
  }
}

TEST_F(ChannelAuthorisationTest, DeletedOrganisationChannelsAreRefused) {
  const std::string e = "private-enterprise." + std::to_string(enterprise);
  // The owner deletes and a plain member asks, on a channel that the test above shows signed for
  // that member while the organisation exists.
  ASSERT_EQ(call("DELETE", "/api/enterprise/" + std::to_string(enterprise), json::object(),
                 tokens["owner"])
                .status,
            200);
  const Reply r = call("POST", "/api/broadcasting/auth",
                       {{"socket_id", "123.456"}, {"channel_name", e}}, tokens["member"]);
  EXPECT_EQ(r.status, 403) << r.raw.body;
}

}  // namespace
}  // namespace vorn
