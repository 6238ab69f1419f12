/*
 * Maps a request path to a file under the root and answers with its content, or with index.html
 * when no file fits. serve checks the method first, then calls resolve for the path and, if
 * needed, again for the index page. The type and cache headers follow from the file that was
 * actually found.
 */
#include "http/static_files.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "http/router.hpp"

namespace vorn::http {

namespace fs = std::filesystem;

// The extension is compared exactly, dot and letter case included, so "a.png" is image/png while
// "a.PNG" gets the generic type.
std::string_view mime_type(const fs::path& file) {
  const std::string ext = file.extension().string();
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".m4a", "audio/mp4"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".pdf", "application/pdf"},
  };
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

StaticFiles::StaticFiles(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> StaticFiles::resolve(std::string_view path) const {
  fs::path file = root_;
  for (std::string_view segment : split_path(path)) {
    // Only plain names: no parent steps, hidden files or embedded separators.
    if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
    // A segment contains no slash, so it cannot be an absolute path, which would make /= discard
    // the root.
    file /= std::string(segment);
  }
  std::error_code ec;
  // The path "/" has no segments and leaves the root itself, which becomes its index.html here.
  // The error_code overloads report a missing file as false rather than throwing.
  if (fs::is_directory(file, ec)) file /= "index.html";
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

Response StaticFiles::serve(const Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    Response r = Response::error(405, "Método não permitido para esta rota.");
    r.set_header("Allow", "GET, HEAD");
    return r;
  }
  std::optional<fs::path> file = resolve(request.path);
  const bool fallback = !file;
  if (fallback) file = resolve("/index.html");
  // Reached only when index.html is missing too.
  if (!file) return Response::error(404, "A interface não foi construída.");
  std::ifstream in(*file, std::ios::binary);
  if (!in) return Response::error(404, "Arquivo não encontrado.");
  std::ostringstream content;
  content << in.rdbuf();
  Response r;
  r.status = 200;
  r.body = std::move(content).str();
  r.set_header("Content-Type", std::string(mime_type(*file)));
  // The fallback is excluded because a missing asset would otherwise have the index page cached
  // under its URL for a year (31536000 seconds is 365 days).
  const bool hashed_asset = request.path.starts_with("/assets/") && !fallback;
  r.set_header("Cache-Control", hashed_asset ? "public, max-age=31536000, immutable" : "no-cache");
  return r;
}

}  // namespace vorn::http
