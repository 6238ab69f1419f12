/*
 * Tests file serving against a real directory tree that is created for each test and removed
 * afterwards. The web root sits one level below the temporary base, so a file can be placed just
 * outside it. Requests go straight to serve, with no router in between.
 */
#include "http/static_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vorn::http {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    base = fs::temp_directory_path() / ("vorn-static-" + std::to_string(::getpid()));
    root = base / "web";
    fs::create_directories(root / "assets");
    // Each temporary stream is closed at the end of its statement, so the content is on disk
    // before a test reads it.
    std::ofstream(root / "index.html") << "<html>index</html>";
    std::ofstream(root / "assets" / "app-1.js") << "console.log(1)";
    std::ofstream(root / ".secret") << "hidden";
    std::ofstream(base / "outside.txt") << "outside";
  }
  void TearDown() override { fs::remove_all(base); }
  Response get(std::string path) {
    Request r;
    r.method = "GET";
    r.path = std::move(path);
    return StaticFiles(root).serve(r);
  }
  fs::path base;
  fs::path root;
};

TEST_F(StaticFilesTest, ServesFilesWithTypesAndFallsBackToIndex) {
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  };
  // The refused paths also answer 200, so it is the body that shows whether the outside or hidden
  // file leaked.
  const Case cases[] = {
      {"/", "<html>index</html>", "text/html; charset=utf-8"},
      {"/assets/app-1.js", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/login", "<html>index</html>", "text/html; charset=utf-8"},
      {"/reset-password", "<html>index</html>", "text/html; charset=utf-8"},
      // Nothing outside the root or hidden is ever served; those paths get the index page.
      {"/../outside.txt", "<html>index</html>", "text/html; charset=utf-8"},
      {"/assets/../../outside.txt", "<html>index</html>", "text/html; charset=utf-8"},
      {"/.secret", "<html>index</html>", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Response r = get(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.header("Content-Type"), c.type);
  }
}

TEST_F(StaticFilesTest, AnswersMissingBuildAndWrongMethod) {
  fs::remove(root / "index.html");
  // With the index page gone the fallback has nothing to serve, so a client route becomes a 404.
  EXPECT_EQ(get("/login").status, 404);
  Request post;
  post.method = "POST";
  post.path = "/";
  // Still a 405 without an index page, because the method is checked before any file lookup.
  EXPECT_EQ(StaticFiles(root).serve(post).status, 405);
}

}  // namespace
}  // namespace vorn::http
