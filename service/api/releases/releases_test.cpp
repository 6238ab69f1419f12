// The release channel and the release console through Application::handle: administrators,
// adding and publishing releases, the update manifest with rollout, the files.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

#include "api/releases/release_version.hpp"
#include "app/application_fixture.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// testdata/version-grammar.tsv, shared with the host updater's tests: what the service accepts,
// every client parses, and both order versions alike.
TEST(ReleaseVersionTest, FollowsTheSharedGrammarTable) {
  std::ifstream in(std::string(VORN_TESTDATA_DIR) + "/version-grammar.tsv");
  // The accepted versions so far, lowest first. The order of the table's rows is therefore part of
  // the test: a row not marked "=" must rank above every accepted row before it.
  std::vector<api::ReleaseVersion> ascending;
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    // A case is a kind, a tab and the version text; blank lines, comments and lines without a tab
    // are not counted.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    ++cases;
    const std::string kind = line.substr(0, tab), text = line.substr(tab + 1);
    const auto parsed = api::parse_release_version(text);
    if (kind == "bad") {
      EXPECT_FALSE(parsed) << '"' << text << '"';
      continue;
    }
    ASSERT_TRUE(parsed) << '"' << text << '"';
    if (!ascending.empty()) {
      // An equal row is compared only with the one just before it. It still joins the list, so
      // later rows must rank above both spellings.
      if (kind == "=") {
        EXPECT_EQ(api::compare_versions(*parsed, ascending.back()), 0) << text;
      } else {
        // Comparing with all earlier versions, in both directions, also catches an order that
        // holds between neighbours but not across the table.
        for (const auto& lower : ascending) {
          EXPECT_EQ(api::compare_versions(lower, *parsed), -1) << text;
          EXPECT_EQ(api::compare_versions(*parsed, lower), 1) << text;
        }
      }
    }
    ascending.push_back(*parsed);
  }
  // If the table could not be opened or had lost its rows, the loop would check nothing and pass;
  // this count makes that a failure.
  EXPECT_GT(cases, 40);
}

TEST(ReleaseVersionTest, RolloutIsStableAndGrowsWithThePercentage) {
  // Counts the installations let in at 50 percent. The bounds after the loop are loose and only
  // rule out a hash that admits everyone or no one. The ids are fixed, so the count is the same on
  // each run.
  int in_half = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "install-" + std::to_string(i);
    const bool at_30 = api::in_rollout(id, 7, 30);
    EXPECT_EQ(at_30, api::in_rollout(id, 7, 30));
    // Whoever is in at 30 percent must still be in at 60, since raising the percentage may not
    // take a release away from anyone.
    if (at_30) EXPECT_TRUE(api::in_rollout(id, 7, 60)) << id;
    EXPECT_TRUE(api::in_rollout(id, 7, 100));
    EXPECT_FALSE(api::in_rollout(id, 7, 0));
    in_half += api::in_rollout(id, 7, 50) ? 1 : 0;
  }
  EXPECT_GT(in_half, 0);
  EXPECT_LT(in_half, 200);
  EXPECT_FALSE(api::in_rollout("", 7, 99));  // no install id: only full rollouts reach it
}

// libsodium's length includes the closing zero: three bytes need 5 characters of room, of which 4
// are kept.
std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// A throw-away minisign key: the public-key setting and signatures the way minisign makes them.
class Signer {
 public:
  Signer() {
    // libsodium has to be initialised before keys or random bytes are made. A repeated call
    // returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(public_, secret_);
    randombytes_buf(id_, sizeof id_);
  }
  std::string public_key_setting() const {
    // Two letters, the 8-byte key id and the 32-byte public key make 42 bytes. They are encoded
    // once as the key line, and the whole two-line key file is then encoded again for the setting.
    const std::string key = "Ed" + bytes(id_, 8) + bytes(public_, 32);
    return base64("untrusted comment: minisign public key\n" + base64(key) + "\n");
  }
  // Base64 of the .minisig file of `file` (the hashed form minisign makes by default).
  std::string sign(std::string_view file) const {
    // The signature covers this 64-byte BLAKE2b digest, not the file itself, which is what the
    // letters "ED" below announce.
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(file.data()),
                       file.size(), nullptr, 0);
    const std::string signature = detached(bytes(digest, sizeof digest));
    // A constant text instead of the current time. Ed25519 signatures are deterministic too, so
    // signing the same bytes twice gives the same string, and tests can compare signatures as
    // text.
    const std::string trusted = "timestamp:0\tfile:vorn.tar.gz";
    // The first encoded line holds 2 + 8 + 64 = 74 bytes. The last one signs that signature
    // together with the comment text, so neither can be exchanged alone.
    return base64("untrusted comment: signature\n" + base64("ED" + bytes(id_, 8) + signature) +
                  "\ntrusted comment: " + trusted + "\n" + base64(detached(signature + trusted)) +
                  "\n");
  }

 private:
  static std::string bytes(const unsigned char* data, std::size_t size) {
    // The length is passed explicitly because keys and signatures may contain zero bytes, at which
    // a plain C string would end.
    return std::string(reinterpret_cast<const char*>(data), size);
  }
  std::string detached(const std::string& message) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_);
    return bytes(signature, sizeof signature);
  }
  unsigned char public_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_[crypto_sign_SECRETKEYBYTES];
  // Written into both the public key and each signature, so the two can be matched before any
  // signature is verified.
  unsigned char id_[8];
};

// Runs requests against an application that has one configured administrator and accepts
// signatures made by `signer`. The usual path is sign_in for a token, add_release for a draft,
// then a PATCH through call to change its status.
class ReleasesTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    s.seed_demo = false;
    // Mixed case here, while sign_in sends lower case with spaces around it, so each login also
    // covers the tidying of the address.
    s.admin_email = "Admin@Vorn.local";
    s.admin_password = "admin-pass-2026";
    s.update_public_key = signer.public_key_setting();
  }

  // Belongs to the fixture, so each test gets a new key pair. configure reads it, so it must be
  // constructed by the time the settings are made.
  Signer signer;

  // Release tests read replies raw: some of them are files, not JSON.
  http::Response call(const std::string& method, const std::string& target,
                      const json& body = nullptr, const std::string& token = "",
                      Headers headers = {}) {
    return ApplicationFixture::call(method, target, body, token, std::move(headers)).raw;
  }
  // With exceptions switched off, a body that is not JSON becomes a discarded value instead of
  // throwing here.
  static json parse(const http::Response& r) { return json::parse(r.body, nullptr, false); }

  std::string sign_in() {
    const auto r = call("POST", "/api/admin/auth/login",
                        {{"email", " admin@vorn.local "}, {"password", "admin-pass-2026"}});
    EXPECT_EQ(r.status, 200) << r.body;
    return parse(r).value("token", "");
  }

  // Builds the multipart body by hand, as call sends JSON. Each field is one part, the file comes
  // last, and the boundary with two closing dashes ends the body. No value may contain the
  // boundary text.
  http::Response upload(const std::string& token, const std::map<std::string, std::string>& fields,
                        const std::string& file) {
    const std::string boundary = "----vorn-test-boundary";
    std::string body;
    for (const auto& [name, value] : fields) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"vorn.tar.gz\"\r\n"
            "Content-Type: application/gzip\r\n\r\n" +
            file + "\r\n--" + boundary + "--\r\n";
    http::Request r;
    r.method = "POST";
    r.target = r.path = "/api/admin/releases";
    r.body = body;
    r.headers = {{"content-type", "multipart/form-data; boundary=" + boundary},
                 {"authorization", "Bearer " + token}};
    return app->handle(r);
  }

  // The fields of a good upload of `file`.
  std::map<std::string, std::string> fields(const std::string& version, const std::string& file) {
    return {{"version", version},
            {"target", "linux-x86_64"},
            {"kind", "update"},
            {"signature", signer.sign(file)}};
  }

  // Leaves the release as a draft. The file's content is derived from the version, so a test can
  // tell from a downloaded body which release it belongs to. An id of 0 means the reply carried
  // none.
  std::int64_t add_release(const std::string& token, const std::string& version,
                           const std::string& extra_critical = "false") {
    auto sent = fields(version, "archive of " + version);
    sent["is_critical"] = extra_critical;
    const auto r = upload(token, sent, "archive of " + version);
    EXPECT_EQ(r.status, 201) << r.body;
    return parse(r).value("id", std::int64_t{0});
  }
};

// A wrong password and an unknown address both give 401, so the login does not reveal which
// addresses exist. The same table covers console routes called with a token that was never issued.
TEST_F(ReleasesTest, ConsoleNeedsAnAdministratorSession) {
  const struct {
    const char* method;
    const char* target;
    json body;
    int status;
  } cases[] = {
      {"POST",
       "/api/admin/auth/login",
       {{"email", "admin@vorn.local"}, {"password", "wrong"}},
       401},
      {"POST", "/api/admin/auth/login", {{"email", "nobody@vorn.local"}, {"password", "x"}}, 401},
      {"GET", "/api/admin/auth/me", nullptr, 401},
      {"GET", "/api/admin/releases", nullptr, 401},
      {"PATCH", "/api/admin/releases/1", {{"status", "published"}}, 401},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.method, c.target, c.body, "not-a-token").status, c.status) << c.target;
  }
  const auto token = sign_in();
  const auto me = call("GET", "/api/admin/auth/me", nullptr, token);
  EXPECT_EQ(parse(me)["user"]["email"], "admin@vorn.local");
  EXPECT_EQ(call("POST", "/api/admin/auth/logout", nullptr, token).status, 200);
  // The token worked two requests earlier, so logging out has to end the session on the server and
  // not just in the client.
  EXPECT_EQ(call("GET", "/api/admin/auth/me", nullptr, token).status, 401);
}

TEST_F(ReleasesTest, PublishedReleaseIsOfferedToOlderInstallations) {
  const auto token = sign_in();
  const auto id = add_release(token, "1.0.3");
  const std::string manifest_url = "/api/desktop/updates/linux-x86_64/1.0.2";

  EXPECT_EQ(call("GET", manifest_url).status, 204);  // a draft is not offered
  // The latest-release route must ignore the draft as well, and with nothing published it answers
  // 404 where the manifest answers 204.
  EXPECT_EQ(call("GET", "/api/releases/latest").status, 404);

  const auto list = parse(call("GET", "/api/admin/releases", nullptr, token));
  ASSERT_EQ(list["data"].size(), 1u);
  EXPECT_EQ(list["data"][0]["status"], "draft");
  EXPECT_EQ(list["data"][0]["assets"][0]["target"], "linux-x86_64");
  // "archive of 1.0.3" is 16 bytes long: 11 for "archive of " and 5 for the version.
  EXPECT_EQ(list["data"][0]["assets"][0]["file_size"], 16);

  const std::string path = "/api/admin/releases/" + std::to_string(id);
  ASSERT_EQ(call("PATCH", path, {{"status", "published"}}, token).status, 200);

  const auto offered = call("GET", manifest_url, nullptr, "", {{"x-vorn-install-id", "abc"}});
  ASSERT_EQ(offered.status, 200) << offered.body;
  const auto manifest = parse(offered);
  EXPECT_EQ(manifest["version"], "1.0.3");
  EXPECT_TRUE(manifest.contains("pub_date"));
  const auto entry = manifest["platforms"]["linux-x86_64"];
  // Signing again here yields the stored text only because the signer's output is the same for the
  // same bytes.
  EXPECT_EQ(entry["signature"], signer.sign("archive of 1.0.3"));
  const std::string url = entry["url"];
  ASSERT_TRUE(url.starts_with("http://127.0.0.1:9999/api/releases/assets/")) << url;
  // call takes a path, so the public address is cut off; the assertion above has made sure the
  // link begins with it.
  const auto file = call("GET", url.substr(std::string("http://127.0.0.1:9999").size()));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "archive of 1.0.3");

  EXPECT_EQ(parse(call("GET", "/api/releases/latest"))["is_critical"], false);
  // The same version and two higher ones: an update must be strictly newer than what is installed.
  for (const char* current : {"1.0.3", "1.0.4", "2.0.0"}) {
    EXPECT_EQ(call("GET", std::string("/api/desktop/updates/linux-x86_64/") + current).status, 204)
        << current;
  }
  // The release has a file for Linux only, so another platform gets no offer, while an unreadable
  // version is an error by the client and gets 400.
  EXPECT_EQ(call("GET", "/api/desktop/updates/darwin-aarch64/1.0.2").status, 204);
  EXPECT_EQ(call("GET", "/api/desktop/updates/linux-x86_64/not-a-version").status, 400);

  // Archiving withdraws it, files included; publishing again is refused.
  ASSERT_EQ(call("PATCH", path, {{"status", "archived"}}, token).status, 200);
  EXPECT_EQ(call("GET", manifest_url).status, 204);
  EXPECT_EQ(call("GET", url.substr(std::string("http://127.0.0.1:9999").size())).status, 404);
  // Archived is a final state: neither publishing nor a return to draft is accepted.
  EXPECT_EQ(call("PATCH", path, {{"status", "published"}}, token).status, 422);
  EXPECT_EQ(call("PATCH", path, {{"status", "draft"}}, token).status, 422);
}

// The versions are chosen so that text order would pick wrongly: "1.0.10" sorts before "1.0.3" as
// text but is the higher version.
TEST_F(ReleasesTest, NewestEligibleReleaseWinsAndRolloutLimitsIt) {
  const auto token = sign_in();
  const auto older = add_release(token, "1.0.3");
  const auto newer = add_release(token, "1.0.10", "true");
  for (auto id : {older, newer}) {
    ASSERT_EQ(
        call("PATCH", "/api/admin/releases/" + std::to_string(id), {{"status", "published"}}, token)
            .status,
        200);
  }
  EXPECT_EQ(parse(call("GET", "/api/desktop/updates/linux-x86_64/1.0.2"))["version"], "1.0.10");
  // Only 1.0.10 was uploaded as critical, so this flag shows which release was picked.
  EXPECT_EQ(parse(call("GET", "/api/releases/latest"))["is_critical"], true);

  // With the newest at 0 % nobody gets it: the older one is offered instead.
  ASSERT_EQ(
      call("PATCH", "/api/admin/releases/" + std::to_string(newer), {{"rollout_percent", 0}}, token)
          .status,
      200);
  // An install id is sent so that the 0 percent, and not a missing id, is what excludes the newer
  // release.
  EXPECT_EQ(parse(call("GET", "/api/desktop/updates/linux-x86_64/1.0.2", nullptr, "",
                       {{"x-vorn-install-id", "abc"}}))["version"],
            "1.0.3");
  EXPECT_EQ(call("PATCH", "/api/admin/releases/" + std::to_string(newer),
                 {{"rollout_percent", 140}}, token)
                .status,
            422);
}

TEST_F(ReleasesTest, UploadsAreCheckedBeforeAnythingIsStored) {
  const auto token = sign_in();
  // A second key pair, unknown to the application. It signs the right bytes below, while the last
  // case uses the right key on other bytes, so each of the two checks is met separately.
  const Signer stranger;
  // Among the versions, 1.0.3-rc_1 has a character outside the allowed set, 1.0.4+ an empty
  // identifier and 1.0.5-01 a leading zero. The one with 300 letters of metadata fits the grammar
  // and fails on length alone.
  const struct {
    const char* field;
    std::string value;
    const char* error;  // a part of errors[field][0]
  } cases[] = {
      {"version", "1.0", "Versão inválida"},
      // Each of these would reach every client's hourly check and fail it there.
      {"version", "1.0.3-rc_1", "Versão inválida"},
      {"version", "1.0.4+", "Versão inválida"},
      {"version", "1.0.5-01", "Versão inválida"},
      {"version", "1.0.3/../../x", "Versão inválida"},
      {"version", "1.0.3+\"quoted\"", "Versão inválida"},
      {"version", "1.0.3+line\r\nbreak", "Versão inválida"},
      {"version", "1.0.3+" + std::string(300, 'a'), "até 64 caracteres"},
      {"target", "../../etc", "Plataforma inválida."},
      {"kind", "a/b", "Tipo inválido."},
      {"rollout_percent", "120", "entre 0 e 100"},
      {"rollout_percent", "nan", "entre 0 e 100"},
      {"rollout_percent", "inf", "entre 0 e 100"},
      {"rollout_percent", "ten", "entre 0 e 100"},
      {"is_critical", "yes", "Use true ou false."},
      {"notes", std::string(20001, 'n'), "20000 caracteres"},
      {"signature", "", "Informe a assinatura."},
      {"signature", "c2lnbmF0dXJl", "não é um arquivo .minisig"},
      {"signature", "not base64 at all", "não é um arquivo .minisig"},
      {"signature", stranger.sign("bytes"), "outra chave"},
      {"signature", signer.sign("other bytes"), "não confere com o arquivo"},
  };
  for (const auto& c : cases) {
    // Each case starts from a good upload and spoils or adds a single field, so the reported error
    // can only come from that field.
    auto sent = fields("1.0.3", "bytes");
    sent[c.field] = c.value;
    const auto r = upload(token, sent, "bytes");
    // Stops at once on another status, because the lines below read the error list from the reply.
    // The value is cut to 40 characters to keep the message readable for the 20001-character
    // notes.
    ASSERT_EQ(r.status, 422) << c.field << " " << c.value.substr(0, 40);
    const auto errors = parse(r)["errors"];
    ASSERT_TRUE(errors.contains(c.field)) << r.body;
    EXPECT_NE(errors[c.field][0].get<std::string>().find(c.error), std::string::npos)
        << c.field << ": " << errors[c.field][0];
  }
  // After all the refused uploads there must be neither a row nor a directory left behind.
  EXPECT_EQ(parse(call("GET", "/api/admin/releases", nullptr, token))["data"].size(), 0u);
  EXPECT_FALSE(fs::exists(dir / "data" / "releases" / "1"));
  // A draft without files cannot be published; one made here has a file.
  const auto id = add_release(token, "1.0.3");
  EXPECT_EQ(call("DELETE", "/api/admin/releases/" + std::to_string(id), nullptr, token).status,
            200);
  // The directory has to go with the release, or its files would stay on disk with no row pointing
  // to them.
  EXPECT_FALSE(fs::exists(dir / "data" / "releases" / std::to_string(id)));
}

TEST_F(ReleasesTest, ALaterUploadToADraftAppliesItsFieldsAndReplacesTheFile) {
  const auto token = sign_in();
  const auto id = add_release(token, "1.0.3");
  auto sent = fields("1.0.3", "second archive");
  sent["is_critical"] = "true";
  sent["rollout_percent"] = "25.5";
  sent["notes"] = "Correções";
  const auto r = upload(token, sent, "second archive");
  ASSERT_EQ(r.status, 201) << r.body;
  const auto release = parse(r);
  // Uploading a version that exists as a draft goes to that draft instead of creating a second
  // release.
  EXPECT_EQ(release["id"], id);
  EXPECT_EQ(release["is_critical"], true);
  EXPECT_EQ(release["rollout_percent"], 25.5);
  EXPECT_EQ(release["notes"], "Correções");
  // The target and kind are the same as before, so the new file takes the place of the old one;
  // "second archive" is 14 bytes.
  ASSERT_EQ(release["assets"].size(), 1u);
  EXPECT_EQ(release["assets"][0]["file_size"], 14);

  // Fields not sent stay as they are.
  const auto again = upload(token, fields("1.0.3", "third"), "third");
  ASSERT_EQ(again.status, 201) << again.body;
  // The third upload sends neither field, so these values can only come from the second.
  EXPECT_EQ(parse(again)["is_critical"], true);
  EXPECT_EQ(parse(again)["notes"], "Correções");
  // Only the final file is left: no temporary name remains.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir / "data" / "releases" / std::to_string(id))) {
    files.push_back(entry.path().filename().string());
  }
  // The stored name is put together from version, target and kind; the "vorn.tar.gz" sent with the
  // upload does not appear in it. The exact match also shows that replaced archives leave nothing
  // behind.
  EXPECT_EQ(files, std::vector<std::string>{"vorn-1.0.3-linux-x86_64-update.bin"});
}

TEST_F(ReleasesTest, DraftFilesGoOnlyToAdministrators) {
  const auto token = sign_in();
  const auto id = add_release(token, "1.0.3");
  const std::string public_path = "/api/releases/assets/1/download";
  const auto listed = parse(call("GET", "/api/admin/releases", nullptr, token));
  const std::string url = listed["data"][0]["assets"][0]["installer_url"];
  // Keeps the path and its query, dropping the public address in front.
  const std::string signed_path = url.substr(url.find("/api/"));
  ASSERT_NE(signed_path.find("?expires="), std::string::npos) << url;
  std::string tampered = signed_path;
  // A final 0 becomes 1 and anything else becomes 0, so the altered link always differs from the
  // good one.
  tampered.back() = tampered.back() == '0' ? '1' : '0';

  // The last case asks with an expiry far in the future, so it is refused for its signature and
  // not for its age.
  const struct {
    std::string path;
    std::string token;
    int status;
  } cases[] = {
      {public_path, "", 404},  // guessing the sequential id is not enough
      {public_path, "not-a-token", 404},
      {public_path, token, 200},  // the administrator's own authorisation
      {signed_path, "", 200},     // the console's link, opened in a new window
      {tampered, "", 404},
      {public_path + "?expires=9999999999&signature=00", "", 404},
  };
  for (const auto& c : cases) {
    const auto r = call("GET", c.path, nullptr, c.token);
    EXPECT_EQ(r.status, c.status) << c.path;
    // Checks the content too, so a 200 with some other body does not count as a download.
    if (r.status == 200) EXPECT_EQ(r.body, "archive of 1.0.3");
  }
  // Published: public, and listed without a signature.
  ASSERT_EQ(
      call("PATCH", "/api/admin/releases/" + std::to_string(id), {{"status", "published"}}, token)
          .status,
      200);
  // The very path that gave 404 without a token above now works, with only the status changed.
  EXPECT_EQ(call("GET", public_path).status, 200);
  const auto published = parse(call("GET", "/api/admin/releases", nullptr, token));
  EXPECT_EQ(published["data"][0]["assets"][0]["installer_url"],
            "http://127.0.0.1:9999/api/releases/assets/1/download");
}

// The older release is critical and the newer one is not, so the two answers differ and show which
// release the reply describes.
TEST_F(ReleasesTest, LatestAnswersTheCriticalityOfTheOfferedRelease) {
  const auto token = sign_in();
  const auto offered = add_release(token, "1.0.3", "true");
  const auto newest = add_release(token, "1.0.10", "false");
  for (auto id : {offered, newest}) {
    ASSERT_EQ(
        call("PATCH", "/api/admin/releases/" + std::to_string(id), {{"status", "published"}}, token)
            .status,
        200);
  }
  EXPECT_EQ(parse(call("GET", "/api/releases/latest"))["is_critical"], false);
  EXPECT_EQ(parse(call("GET", "/api/releases/latest?version=1.0.3"))["is_critical"], true);
  EXPECT_EQ(parse(call("GET", "/api/releases/latest?version=1.0.10"))["is_critical"], false);
  // An unknown version must give 404 and not fall back to the newest release, whose flag would
  // then be taken for the one asked about.
  EXPECT_EQ(call("GET", "/api/releases/latest?version=9.9.9").status, 404);
}

}  // namespace
}  // namespace vorn
