/*
 * Checks boundary extraction, a body with one field and one file, and the refusal of malformed
 * bodies. The bodies are written out byte for byte because the parser depends on exact line
 * breaks.
 */
#include "http/multipart.hpp"

#include <gtest/gtest.h>

namespace vorn::http {
namespace {

TEST(Multipart, BoundaryFromContentType) {
  EXPECT_EQ(multipart_boundary("multipart/form-data; boundary=abc"), "abc");
  EXPECT_EQ(multipart_boundary("multipart/form-data; charset=utf-8; boundary=\"a;b\""), "a;b");
  EXPECT_EQ(multipart_boundary("Multipart/Form-Data;boundary=----x"), "----x");
  EXPECT_EQ(multipart_boundary("application/json"), "");
  EXPECT_EQ(multipart_boundary("multipart/form-data"), "");
}

TEST(Multipart, ParsesFieldsAndFiles) {
  // Held in a named string because the data of the parsed parts point into it. The file's data
  // contain a line break of their own, which must survive while the one before the delimiter is
  // dropped.
  const std::string body =
      "--XYZ\r\n"
      "Content-Disposition: form-data; name=\"note_id\"\r\n\r\n"
      "12\r\n"
      "--XYZ\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\".txt\"\r\n"
      "Content-Type: text/plain\r\n\r\n"
      "line one\r\nline two\r\n"
      "--XYZ--\r\n";
  const auto parts = parse_multipart(body, "XYZ");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "note_id");
  EXPECT_EQ((*parts)[0].data, "12");
  EXPECT_FALSE((*parts)[0].filename);
  EXPECT_EQ((*parts)[1].name, "file");
  EXPECT_EQ((*parts)[1].filename.value_or(""), "a \"b\".txt");
  EXPECT_EQ((*parts)[1].content_type, "text/plain");
  EXPECT_EQ((*parts)[1].data, "line one\r\nline two");
}

TEST(Multipart, RefusesMalformedBodies) {
  // In order: no delimiter, no closing delimiter, no disposition, a disposition other than
  // form-data, a header without a colon, and text straight after the delimiter.
  const char* cases[] = {
      "",
      "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno end",
      "--XYZ\r\nContent-Type: text/plain\r\n\r\nx\r\n--XYZ--",
      "--XYZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--XYZ--",
      "--XYZ\r\nbroken header\r\n\r\nx\r\n--XYZ--",
      "--XYZgarbage",
  };
  for (const char* body : cases) EXPECT_FALSE(parse_multipart(body, "XYZ")) << body;
}

}  // namespace
}  // namespace vorn::http
