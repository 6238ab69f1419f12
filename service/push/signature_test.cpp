/*
 * Pins the push signing code to known results and to the inputs it must turn away. Two tests
 * compare computed signatures with fixed reference values, so a change in the signed text's layout
 * fails even if signing and verifying still agree with each other. Two more sign something valid,
 * then alter one part at a time and expect refusal. The last checks the accepted shapes of channel
 * names and socket ids.
 */
#include "push/signature.hpp"

#include <gtest/gtest.h>

#include "core/crypto.hpp"

namespace vorn::push {
namespace {

// Reference values from the protocol's published authentication example.
const AppCredentials kExample{"3", "271c8979086df088d0c2", "7ada5a610fc98c20e325"};

TEST(ChannelAuth, MatchesTheProtocolsReferenceSignature) {
  EXPECT_EQ(
      channel_auth(kExample, "1234.1234", "private-foobar"),
      "271c8979086df088d0c2:58df8b0c36d6982b82c3ecf6b4662e34fe8c25bba48f5369f135bf843651c3a4");
}

TEST(ChannelAuth, RefusesAnythingButTheExactSignature) {
  // The cases start from a freshly computed value, so this test covers verification and leaves the
  // exact format to the test above.
  const std::string good = channel_auth(kExample, "1234.1234", "private-foobar");
  struct Case {
    const char* socket;
    const char* channel;
    std::string auth;
    bool ok;
  };
  // One case drops the last hex digit, which catches a comparison that accepts a prefix. The last
  // swaps the key but keeps the colon and the correct signature, so the key part must be compared
  // too.
  const Case cases[] = {
      {"1234.1234", "private-foobar", good, true},
      {"1234.1235", "private-foobar", good, false},
      {"1234.1234", "private-foobaz", good, false},
      {"1234.1234", "private-foobar", good.substr(0, good.size() - 1), false},
      {"1234.1234", "private-foobar", "", false},
      {"1234.1234", "private-foobar", "wrongkey" + good.substr(good.find(':')), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_channel_auth(kExample, c.socket, c.channel, c.auth), c.ok)
        << c.socket << " " << c.channel << " " << c.auth;
  }
}

TEST(PublishSignature, MatchesTheProtocolsReferenceExample) {
  const std::string body =
      R"({"name":"foo","channels":["project-3"],"data":"{\"some\":\"data\"}"})";
  std::map<std::string, std::string> query = {{"auth_key", "271c8979086df088d0c2"},
                                              {"auth_timestamp", "1353088179"},
                                              {"auth_version", "1.0"},
                                              {"body_md5", crypto::md5_hex(body)}};
  // Checked first, so that a wrong body digest shows up here and not just as an unexplained
  // signature mismatch below.
  EXPECT_EQ(query["body_md5"], "ec365a775a4cd0599faeb73354201b6f");
  const std::string text = publish_string_to_sign("POST", "/apps/3/events", query);
  EXPECT_EQ(crypto::hmac_sha256_hex(kExample.secret, text),
            "da454824c97ba181a32ccc17a72625ba02771f50b50e1e7430e47a1f3f457e6c");
}

TEST(PublishSignature, VerifiesKeyTimeBodyAndSignature) {
  const std::string body = R"({"name":"e","channel":"c","data":"{}"})";
  const std::int64_t now = 1'800'000'000;
  std::map<std::string, std::string> signed_query;
  sign_publish(kExample, "POST", "/apps/3/events", signed_query, body, now);
  // The result is true on refusal, the reverse of verify_channel_auth; here the untouched request
  // must be accepted.
  EXPECT_FALSE(verify_publish(kExample, "POST", "/apps/3/events", signed_query, body, now));

  struct Case {
    const char* label;
    std::function<void(std::map<std::string, std::string>&, std::string&, std::int64_t&)> change;
  };
  const Case cases[] = {
      {"body changed", [](auto&, std::string& b, auto&) { b += " "; }},
      {"other path", [](auto& q, auto&, auto&) { q["extra"] = "1"; }},
      {"wrong key", [](auto& q, auto&, auto&) { q["auth_key"] = "nope"; }},
      {"no signature", [](auto& q, auto&, auto&) { q.erase("auth_signature"); }},
      {"too old", [](auto&, auto&, std::int64_t& t) { t += 601; }},
      {"from the future", [](auto&, auto&, std::int64_t& t) { t -= 601; }},
      {"bad timestamp", [](auto& q, auto&, auto&) { q["auth_timestamp"] = "12x"; }},
  };
  for (const auto& c : cases) {
    // Each case alters fresh copies, so changes do not add up from one case to the next.
    auto query = signed_query;
    std::string b = body;
    std::int64_t t = now;
    c.change(query, b, t);
    EXPECT_TRUE(verify_publish(kExample, "POST", "/apps/3/events", query, b, t)) << c.label;
  }
}

TEST(Names, ChannelAndSocketIdShapes) {
  EXPECT_TRUE(valid_channel_name("private-enterprise.12.user.3"));
  EXPECT_TRUE(valid_channel_name("private-chat.aa-bb_cc=@,;"));
  EXPECT_FALSE(valid_channel_name(""));
  EXPECT_FALSE(valid_channel_name("private user"));
  EXPECT_FALSE(valid_channel_name(std::string(201, 'a')));
  EXPECT_TRUE(valid_socket_id("123.456"));
  EXPECT_FALSE(valid_socket_id("123"));
  EXPECT_FALSE(valid_socket_id(".456"));
  EXPECT_FALSE(valid_socket_id("12.4a"));
  EXPECT_FALSE(valid_socket_id("1.2.3"));
}

}  // namespace
}  // namespace vorn::push
