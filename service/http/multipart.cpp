/*
 * Extracts the boundary from a Content-Type value and splits a form body into parts with it. The
 * parser walks the body from delimiter to delimiter, reading each part's header lines and then its
 * data, and gives up on the whole body at the first malformed piece. One parameter scanner serves
 * both the boundary and the name and filename of a part. Part data are views into the caller's
 * body, while names, filenames and types are copied.
 */
#include "http/multipart.hpp"

#include <strings.h>

#include <cctype>

namespace vorn::http {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Value of `key` among "; key=value" parameters; quoted values may hold ';' and escapes.
std::optional<std::string> header_parameter(std::string_view header, std::string_view key) {
  // The scan starts at the first ';', so the leading value, such as "form-data", is not taken for
  // a parameter.
  const std::size_t size = header.size();
  std::size_t i = header.find(';');
  while (i != std::string_view::npos && i < size) {
    ++i;  // past ';'
    const std::size_t name_start = i;
    while (i < size && header[i] != '=' && header[i] != ';') ++i;
    const std::string_view name = trim(header.substr(name_start, i - name_start));
    std::string value;
    if (i < size && header[i] == '=') {
      ++i;
      while (i < size && (header[i] == ' ' || header[i] == '\t')) ++i;
      if (i < size && header[i] == '"') {
        ++i;
        bool closed = false;
        while (i < size) {
          const char c = header[i++];
          // A backslash makes the next character literal, so \" adds a quote to the value instead
          // of closing it.
          if (c == '\\' && i < size) {
            value.push_back(header[i++]);
          } else if (c == '"') {
            closed = true;
            break;
          } else {
            value.push_back(c);
          }
        }
        // An unterminated quote fails the lookup, even when the key being sought would come later.
        if (!closed) return std::nullopt;
        while (i < size && header[i] != ';') ++i;
      } else {
        const std::size_t value_start = i;
        while (i < size && header[i] != ';') ++i;
        value = std::string(trim(header.substr(value_start, i - value_start)));
      }
    }
    // Compared after the value has been consumed, so a ';' inside a quoted value of another
    // parameter cannot start a false match. The first parameter with the name wins, and one
    // without '=' yields an empty value.
    if (iequals(name, key)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string multipart_boundary(std::string_view content_type) {
  const auto semi = content_type.find(';');
  // With no ';' the position is npos and substr takes the whole value.
  if (!iequals(trim(content_type.substr(0, semi)), "multipart/form-data")) return {};
  auto b = header_parameter(content_type, "boundary");
  if (!b || b->empty() || b->size() > 200) return {};
  return *b;
}

std::optional<std::vector<FormPart>> parse_multipart(std::string_view body,
                                                     std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<FormPart> parts;
  std::size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delimiter.size();
  for (;;) {
    // At the end of the body substr gives an empty view rather than throwing, so a body cut off
    // here fails the next check.
    if (body.substr(pos, 2) == "--") return parts;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    const auto headers_end = body.find("\r\n\r\n", pos);
    if (headers_end == std::string_view::npos) return std::nullopt;
    FormPart part;
    bool has_disposition = false;
    std::string_view headers = body.substr(pos, headers_end - pos);
    while (!headers.empty()) {
      const auto eol = headers.find("\r\n");
      std::string_view line = headers.substr(0, eol);
      headers = eol == std::string_view::npos ? std::string_view{} : headers.substr(eol + 2);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string_view name = trim(line.substr(0, colon));
      const std::string_view value = trim(line.substr(colon + 1));
      if (iequals(name, "content-disposition")) {
        if (!iequals(trim(value.substr(0, value.find(';'))), "form-data")) return std::nullopt;
        auto n = header_parameter(value, "name");
        if (!n) return std::nullopt;
        part.name = *n;
        part.filename = header_parameter(value, "filename");
        has_disposition = true;
      } else if (iequals(name, "content-type")) {
        part.content_type = std::string(value);
      }
    }
    if (!has_disposition) return std::nullopt;
    // Skips the four bytes of the blank-line separator, CR LF CR LF.
    const std::size_t data_start = headers_end + 4;
    // The line break before a delimiter belongs to the delimiter, so "12\r\n--XYZ" gives the data
    // "12".
    const auto next = body.find("\r\n" + delimiter, data_start);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = body.substr(data_start, next - data_start);
    parts.push_back(std::move(part));
    // Lands just after the delimiter, where the top of the loop expects to be; for boundary "XYZ"
    // that is 2 + 5 bytes past the end of the data.
    pos = next + 2 + delimiter.size();
  }
}

}  // namespace vorn::http
