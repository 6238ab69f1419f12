/*
 * Tests how a Request turns raw text into usable values: the target into path and query, the body
 * into JSON or parts, and a header into a token. The tests fill in the fields directly, so no
 * server or socket is involved. Refused input shows up in two ways: split_target returns false,
 * while the body readers throw HttpError. The last test follows a ValidationErrors through its
 * exception into the finished Response.
 */
#include "http/request.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/error.hpp"
#include "http/multipart.hpp"
#include "http/response.hpp"

namespace vorn::http {
namespace {

TEST(SplitTarget, DecodesPathAndQuery) {
  struct Case {
    const char* target;
    bool ok;
    const char* path;
    const char* key;
    const char* value;
  };
  // In the second row %20 becomes a space in the path, while in the query both + and %21 are
  // decoded, giving "x y!". The refused rows cover a non-hex escape, an encoded NUL, a missing
  // leading slash and an escape cut short.
  const Case cases[] = {
      {"/api/auth/permission?enterprise_id=12", true, "/api/auth/permission", "enterprise_id",
       "12"},
      {"/api/a%20b?q=x+y%21", true, "/api/a b", "q", "x y!"},
      {"/reset-password?token=abc#frag", true, "/reset-password", "token", "abc"},
      {"/api/x?flag", true, "/api/x", "flag", ""},
      {"/api/%zz", false, "", nullptr, nullptr},
      {"/api/%00", false, "", nullptr, nullptr},
      {"api/no-slash", false, "", nullptr, nullptr},
      {"/api?bad=%4", false, "", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string path;
    std::map<std::string, std::string> query;
    ASSERT_EQ(split_target(c.target, path, query), c.ok);
    // Refused rows hold null key and value pointers, which must not reach the std::string
    // conversions below.
    if (!c.ok) continue;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(query[c.key], c.value);
  }
}

TEST(QueryValues, KeepsEveryValueOfARepeatedNameInOrder) {
  Request r;
  // The first name is written with %5B and %5D and still counts as the same name as the later two,
  // so names are compared after decoding. The fragment is cut off before the query is read, which
  // leaves the third value empty.
  r.target = "/api/x?filters%5Btags%5D%5B%5D=3&other=1&filters[tags][]=a+b&filters[tags][]=#frag";
  EXPECT_EQ(r.query_values("filters[tags][]"), (std::vector<std::string>{"3", "a b", ""}));
  EXPECT_EQ(r.query_values("other"), std::vector<std::string>{"1"});
  EXPECT_TRUE(r.query_values("absent").empty());
  // Only the target changes on the same Request, so query_values must read it afresh and not keep
  // the "1" found above.
  r.target = "/api/x";
  EXPECT_TRUE(r.query_values("other").empty());
}

TEST(JsonBody, AcceptsObjectsAndFormsAndRefusesTheRest) {
  struct Case {
    const char* content_type;
    const char* body;
    int status;  // 0 when accepted
  };
  const Case cases[] = {
      {"application/json", R"({"email":"a@b.c"})", 0},
      {"application/json", "", 0},
      {"application/x-www-form-urlencoded", "socket_id=1.2&channel_name=private-user.1", 0},
      {"application/json", "{\"email\":", 400},
      {"application/json", "[1,2]", 400},
      {"application/json", "\"text\"", 400},
      {"application/x-www-form-urlencoded", "a=%G1", 400},
      // One text check for both kinds: UTF-8 without NUL, in names and values.
      {"application/x-www-form-urlencoded", "name=Jos%C3%A9", 0},
      {"application/x-www-form-urlencoded", "name=%FF%FE", 400},
      {"application/x-www-form-urlencoded", "name=a%00b", 400},
      {"application/x-www-form-urlencoded", "na%FFme=x", 400},
      {"application/x-www-form-urlencoded", "name=%C3", 400},
      {"application/json", "{\"name\":\"a\\u0000b\"}", 400},
      {"application/json", "{\"a\\u0000\":\"x\"}", 400},
      {"application/json", "{\"name\":\"\xff\xfe\"}", 400},
      {"application/json", "{\"list\":[{\"deep\":\"a\\u0000\"}]}", 400},
      {"application/json", "{\"name\":\"\\ud83d\\ude00 ok\"}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Request r;
    r.headers = {{"content-type", c.content_type}};
    r.body = c.body;
    if (c.status == 0) {
      EXPECT_TRUE(r.json_body().is_object());
    } else {
      // Caught by hand because EXPECT_THROW would not show the status and message. ADD_FAILURE
      // does not leave the test, so the remaining rows still run.
      try {
        r.json_body();
        ADD_FAILURE() << "accepted";
      } catch (const HttpError& e) {
        EXPECT_EQ(e.status(), c.status);
        EXPECT_FALSE(std::string(e.what()).empty());
      }
    }
  }
}

TEST(FormParts, ReadsMultipartBodiesAndRefusesOthers) {
  Request upload;
  upload.headers = {{"content-type", "multipart/form-data; boundary=b1"}};
  // A delimiter is the boundary with two dashes in front, and the closing one has two more behind.
  // The CRLF before a delimiter belongs to the delimiter, which is why the data is expected to be
  // exactly "PNG".
  upload.body =
      "--b1\r\nContent-Disposition: form-data; name=\"file\"; "
      "filename=\"a.png\"\r\n\r\nPNG\r\n--b1--\r\n";
  const auto parts = upload.form_parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].filename.value_or(""), "a.png");
  EXPECT_EQ(parts[0].data, "PNG");

  Request json_body;
  json_body.headers = {{"content-type", "application/json"}};
  EXPECT_THROW(json_body.form_parts(), HttpError);
  // The copy keeps the valid content type and boundary, so the refusal can come only from the new
  // body.
  Request broken = upload;
  broken.body = "--b1\r\nno headers";
  EXPECT_THROW(broken.form_parts(), HttpError);
}

TEST(BearerToken, ReadsOnlyTheBearerScheme) {
  // The scheme matches in any letter case and spaces around the token are dropped. Another scheme,
  // a missing token and an empty header all give an empty result.
  const std::pair<const char*, const char*> cases[] = {
      {"Bearer abc.def", "abc.def"},
      {"bearer  xyz ", "xyz"},
      {"Basic dXNlcg==", ""},
      {"Bearer ", ""},
      {"", ""},
  };
  for (const auto& [header, token] : cases) {
    Request r;
    r.headers = {{"authorization", header}};
    EXPECT_EQ(r.bearer_token(), token) << header;
  }
}

TEST(ErrorShapes, ValidationCarriesErrorsByFieldAndFieldList) {
  ValidationErrors errors;
  errors.add("email", "Informe um e-mail válido.");
  errors.add("password", "curta");
  errors.add("password", "sem dígitos");
  try {
    errors.throw_if_any();
    FAIL() << "no error raised";
  } catch (const HttpError& e) {
    const Response r = Response::error(e.status(), e.what(), e.extra());
    const auto body = nlohmann::json::parse(r.body);
    EXPECT_EQ(r.status, 422);
    // The top-level message is the first one added, whichever field it belongs to.
    EXPECT_EQ(body["message"], "Informe um e-mail válido.");
    EXPECT_EQ(body["errors"]["password"].size(), 2u);
    // This list is flat, with one entry per message: one for email plus two for password makes
    // three.
    EXPECT_EQ(body["error"]["fields"].size(), 3u);
    EXPECT_EQ(body["error"]["fields"][0]["field"], "email");
    EXPECT_EQ(r.header("content-type"), "application/json");
  }
  ValidationErrors none;
  EXPECT_NO_THROW(none.throw_if_any());
}

}  // namespace
}  // namespace vorn::http
