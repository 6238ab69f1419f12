// People around one card, for the tests of what hangs from a card (comments, notes, uploads):
// the demo owner; members with "edit", "comment" and "view" in the private environment "Alvo"
// that holds the card; a member who is not in it; someone of another organisation.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/application_fixture.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"

namespace vorn::testing {

// One file of a multipart() body. Its strings go into the part's headers unescaped, so a quote or
// line break in field or filename would change the form itself.
struct FilePart {
  std::string field;
  std::string filename;
  std::string type;
  std::string data;
};

// Tests refer to people by short names: "owner", "editor", "commenter", "viewer", "stranger" and
// "outsider". Each is a key in tokens, which as() and multipart() use to sign the request.
class CardPeopleFixture : public ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal assertion leaves just the function it fails in, so without this check the set-up
    // would carry on after the base class had failed.
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    json demo;
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    const Reply env = as("owner", "POST", "/api/environment",
                         {{"name", "Alvo"}, {"enterprise_id", demo_id}, {"permission", "private"}});
    ASSERT_EQ(env.status, 201) << env.raw.body;
    environment = env.body["environment"];
    const Reply col = as("owner", "POST", "/api/pipeline",
                         {{"name", "A fazer"}, {"environment_id", environment["id"]}});
    ASSERT_EQ(col.status, 201);
    auto db = app->database().acquire();
    // "stranger" has no role: that person joins the organisation below but is never added to the
    // environment.
    for (const auto& [who, role] : std::map<std::string, std::optional<store::EnvironmentRole>>{
             {"editor", store::EnvironmentRole::kEdit},
             {"commenter", store::EnvironmentRole::kComment},
             {"viewer", store::EnvironmentRole::kView},
             {"stranger", std::nullopt}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      // Memberships are written straight to the store, not through the API. id_of() needs the
      // token, so sign_in() has to come first.
      store::OrganisationRepository(*db).set_member(demo_id, id_of(who), store::Role::kMember);
      if (role) store::EnvironmentRepository(*db).set_member(environment["id"], id_of(who), *role);
    }
    // Signed up but never made a member of the demo organisation, unlike the four above.
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    const Reply card = as("owner", "POST", "/api/card",
                          {{"title", "Revisar contrato"},
                           {"pipeline_id", col.body["pipeline"]["id"]},
                           {"environment_id", environment["id"]}});
    ASSERT_EQ(card.status, 201) << card.raw.body;
    card_id = card.body["card_id"];
  }

  // Goes from name to token to user id, so it is meant for people who have already signed in.
  std::int64_t id_of(const std::string& who) { return user_ids[tokens[who]]; }

  Reply as(const std::string& who, const std::string& method, const std::string& target,
           const json& body = nullptr) {
    return call(method, target, body, tokens[who]);
  }

  // Builds the form by hand and passes it directly to the application. A person with an empty or
  // unknown token sends no authorization header, which lets a test make an anonymous upload.
  Reply multipart(const std::string& who, const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::vector<FilePart>& files = {}, Headers headers = {}) {
    // Must not occur in any value or file data, or the part would end early.
    const std::string boundary = "vornCommentBoundary1234";
    std::string body;
    for (const auto& [name, value] : fields) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    for (const auto& f : files) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.field +
              "\"; filename=\"" + f.filename + "\"\r\nContent-Type: " + f.type + "\r\n\r\n" +
              f.data + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    http::Request r;
    r.method = "POST";
    r.target = target;
    EXPECT_TRUE(http::split_target(r.target, r.path, r.query));
    r.body = std::move(body);
    r.headers = {{"content-type", "multipart/form-data; boundary=" + boundary}};
    if (!tokens[who].empty()) r.headers.emplace_back("authorization", "Bearer " + tokens[who]);
    // Added after the standard headers, not in place of them.
    for (auto& h : headers) r.headers.push_back(std::move(h));
    http::Response raw = app->handle(r);
    // Parsing without exceptions: a reply that is not JSON gives a discarded value, and the test
    // can still check status and raw.
    return {raw.status, json::parse(raw.body, nullptr, false), raw};
  }

  std::map<std::string, std::string> tokens;
  std::int64_t demo_id = 0;
  std::int64_t card_id = 0;
  json environment;
};

}  // namespace vorn::testing
