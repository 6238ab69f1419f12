/*
 * Extracts the title, description, image, site name and icon of a web page by scanning its HTML
 * once, tag by tag, without building a tree. The scan gathers meta properties, the first title and
 * the first icon link, and stops at the body tag. Only then are the results chosen, by trying
 * property names in order of preference, tidying white space and turning links into absolute URLs
 * based on the page's address. Fields for which nothing usable is found stay empty, while the icon
 * falls back to a default path.
 */
#include "api/link_preview/html_meta.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace vorn::api {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Decodes in a single pass, so `&amp;lt;` becomes `&lt;` and is not decoded again. Anything not
// recognised, including hexadecimal references and codes from 128 up, is copied unchanged.
std::string decode_entities(const std::string& text) {
  static const std::map<std::string, std::string> kNamed = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    // A name can have at most 7 characters, so a stray ampersand far from any semicolon is left
    // alone. It also leaves at most 6 digits after the hash sign, which `std::stol` can hold.
    if (end != std::string::npos && end - i <= 8) {
      const std::string name = text.substr(i + 1, end - i - 1);
      if (const auto it = kNamed.find(lower(name)); it != kNamed.end()) {
        out += it->second;
        i = end;
        continue;
      }
      if (name.size() > 1 && name[0] == '#' &&
          std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
        const long code = std::stol(name.substr(1));
        if (code > 0 && code < 128) {
          out.push_back(static_cast<char>(code));
          i = end;
          continue;
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string collapse(const std::string& text) {
  std::string out;
  bool space = false;
  for (unsigned char c : text) {
    if (std::isspace(c)) {
      // A space is only noted here and written once another character follows. That drops leading
      // and trailing blanks and merges runs: "  a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(static_cast<char>(c));
  }
  // Limits the result to 500 bytes, for links passed through `absolute` as well as for texts.
  return out.substr(0, 500);
}

// The attributes of a tag's text ("meta property=og:title content=…").
std::map<std::string, std::string> attributes(const std::string& tag) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/'))
      ++i;
    const std::size_t name_start = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i])))
      ++i;
    const std::string name = lower(tag.substr(name_start, i - name_start));
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      // A quoted value may contain blanks and equals signs. If the closing quote is missing, the
      // rest of the tag is taken as the value.
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i++];
        const auto end = tag.find(quote, i);
        value = tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? tag.size() : end + 1;
      } else {
        const std::size_t start = i;
        while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        value = tag.substr(start, i - start);
      }
    }
    // The first of two attributes with the same name wins, since `emplace` doesn't overwrite. A
    // value without a name, as in `=x`, is consumed but dropped.
    if (!name.empty()) out.emplace(name, decode_entities(value));
    if (i == name_start) ++i;
  }
  return out;
}

std::string origin_of(const std::string& url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  const auto path = url.find_first_of("/?#", scheme_end + 3);
  return url.substr(0, path);
}

std::optional<std::string> absolute(const std::string& ref, const std::string& base) {
  const std::string r = collapse(ref);
  if (r.empty()) return std::nullopt;
  const std::string l = lower(r);
  if (l.starts_with("http://") || l.starts_with("https://")) return r;
  if (r.starts_with("//")) return base.substr(0, base.find(':') + 1) + r;
  // A colon before the first slash, or with no slash at all, means some other scheme, such as
  // `data:` or `mailto:`, and gives no link.
  if (l.find(':') != std::string::npos && l.find(':') < l.find('/')) return std::nullopt;
  if (r.starts_with("/")) return origin_of(base) + r;
  const std::string path = base.substr(0, base.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return (slash > path.find("://") + 2 ? path.substr(0, slash + 1) : origin_of(base) + "/") + r;
}

}  // namespace

PageMeta read_page_meta(const std::string& html, const std::string& page_url) {
  PageMeta meta;
  std::map<std::string, std::string> properties;
  std::optional<std::string> title_tag;
  std::optional<std::string> icon;
  // Lowercasing works byte by byte and keeps the length, so positions found in this copy are also
  // valid in `html`, from which the text is cut with its case intact.
  const std::string low = lower(html);
  std::size_t i = 0;
  while ((i = low.find('<', i)) != std::string::npos) {
    const auto end = low.find('>', i);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(i + 1, end - i - 1);
    // A closing tag starts with a slash, so its name comes out empty and no branch matches it.
    const std::string name = lower(tag.substr(0, tag.find_first_of(" \t\r\n/")));
    if (name == "meta") {
      // Skips the tag name; "meta" and "link" both have four letters.
      auto a = attributes(tag.substr(4));
      const std::string key = lower(a.contains("property") ? a["property"] : a["name"]);
      // The first tag for a key wins, even if its content is blank; `pick` then moves on to the
      // next key.
      if (!key.empty() && a.contains("content") && !properties.contains(key)) {
        properties[key] = a["content"];
      }
    } else if (name == "title" && !title_tag) {
      const auto close = low.find("</title", end);
      // Without a closing tag the title is taken as empty rather than as the rest of the page. It
      // still counts as found, so later title tags are ignored.
      title_tag =
          decode_entities(html.substr(end + 1, close == std::string::npos ? 0 : close - end - 1));
    } else if (name == "link" && !icon) {
      auto a = attributes(tag.substr(4));
      const std::string rel = lower(a["rel"]);
      // A substring test, so `shortcut icon` and `apple-touch-icon` match too. A link without href
      // leaves the search open for the next one.
      if (rel.find("icon") != std::string::npos && a.contains("href")) icon = a["href"];
    } else if (name == "body") {
      break;
    }
    i = end + 1;
  }
  // Returns the first key whose value isn't blank after tidying. Keys were stored in lower case,
  // so the names passed here must be lower case too.
  const auto pick = [&](std::initializer_list<const char*> keys) -> std::optional<std::string> {
    for (const char* k : keys) {
      if (const auto it = properties.find(k); it != properties.end()) {
        const std::string v = collapse(it->second);
        if (!v.empty()) return v;
      }
    }
    return std::nullopt;
  };
  meta.title = pick({"og:title", "twitter:title"});
  if (!meta.title && title_tag && !collapse(*title_tag).empty()) meta.title = collapse(*title_tag);
  meta.description = pick({"og:description", "twitter:description", "description"});
  if (auto image = pick({"og:image", "og:image:url", "twitter:image"})) {
    // The image may still end up empty here, for example when the page gives a `data:` URI.
    meta.image = absolute(*image, page_url);
  }
  meta.site_name = pick({"og:site_name", "application-name"});
  // The default path starts with a slash, so it resolves to the root of the page's origin,
  // whatever directory the page is in.
  meta.favicon = absolute(icon.value_or("/favicon.ico"), page_url);
  return meta;
}

}  // namespace vorn::api
