/*
 * Stores routes as a tree with one level per path segment and finds the handler for a request by
 * walking it. Registration goes through node_for, which creates the nodes a pattern needs; match
 * walks the same tree without changing it, and dispatch turns the outcome into a handler call, a
 * 404 or a 405. Both sides cut paths with split_path, so patterns and requests follow the same
 * slash rules.
 */
#include "http/router.hpp"

#include <stdexcept>

#include "http/error.hpp"

namespace vorn::http {

// One position in the tree. A node whose handlers map is empty is just a step towards longer
// routes and does not count as a match. The std::less<> comparators allow lookups by string_view
// without building a string.
struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
  std::unique_ptr<Node> parameter;
  std::string parameter_name;
  struct Route {
    Handler handler;
    Work work;
    UploadGate upload_gate;
  };
  std::map<std::string, Route, std::less<>> handlers;
};

Router::Router() : root_(std::make_unique<Node>()) {}
// Defined here because destroying root_ needs the complete Node type, which the header only
// declares.
Router::~Router() = default;

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // One trailing slash is insignificant: "user/" and "user" are the same route.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const auto slash = path.find('/', start);
    // On the last segment slash is npos, and substr clamps the oversized count to the end of the
    // path.
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

Router::Node* Router::node_for(std::string_view pattern) {
  Node* node = root_.get();
  for (std::string_view segment : split_path(pattern)) {
    if (segment.empty()) throw std::logic_error("empty segment in route " + std::string(pattern));
    if (segment.front() == '{') {
      // The shortest valid parameter is three characters, as in {a}; "{}" and an unclosed "{" are
      // refused.
      if (segment.back() != '}' || segment.size() < 3) {
        throw std::logic_error("bad parameter in route " + std::string(pattern));
      }
      std::string name(segment.substr(1, segment.size() - 2));
      if (!node->parameter) {
        node->parameter = std::make_unique<Node>();
        node->parameter_name = name;
      } else if (node->parameter_name != name) {
        // A node has a single parameter child with a single name, so /a/{id} and /a/{other}/x
        // cannot coexist.
        throw std::logic_error("conflicting parameter names in route " + std::string(pattern));
      }
      node = node->parameter.get();
    } else {
      auto& child = node->literals[std::string(segment)];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
  }
  return node;
}

void Router::add(std::string_view method, std::string_view pattern, Handler handler, Work work) {
  Node* node = node_for(pattern);
  // emplace leaves an existing entry untouched, so a refused duplicate does not replace the first
  // handler.
  if (!node->handlers.emplace(std::string(method), Node::Route{std::move(handler), work, {}})
           .second) {
    throw std::logic_error("duplicate route " + std::string(method) + " " + std::string(pattern));
  }
}

void Router::accept_uploads(std::string_view method, std::string_view pattern, UploadGate gate) {
  auto& handlers = node_for(pattern)->handlers;
  const auto it = handlers.find(method);
  if (it == handlers.end()) {
    throw std::logic_error("no route " + std::string(method) + " " + std::string(pattern));
  }
  it->second.upload_gate = std::move(gate);
}

namespace {

struct Walker {
  const std::vector<std::string_view>& segments;
  std::map<std::string, std::string>& params;

  // A template because Node is private to Router and cannot be named here; the type is deduced
  // from the argument.
  template <typename NodeT>
  const NodeT* walk(const NodeT* node, std::size_t index) {
    if (index == segments.size()) return node->handlers.empty() ? nullptr : node;
    const std::string_view segment = segments[index];
    // Without this check a parameter would capture the empty segment of a double slash.
    if (segment.empty()) return nullptr;
    if (const auto it = node->literals.find(segment); it != node->literals.end()) {
      // A failed literal branch is not final. With /user/email and /user/{id}/posts, the path
      // /user/email/posts dead-ends below "email" and is then retried with id set to "email".
      if (const NodeT* found = walk(it->second.get(), index + 1)) return found;
    }
    if (node->parameter) {
      auto [it, inserted] = params.insert_or_assign(node->parameter_name, std::string(segment));
      if (const NodeT* found = walk(node->parameter.get(), index + 1)) return found;
      // Undoes the capture, so a branch that failed leaves no parameter in the result.
      params.erase(it);
    }
    return nullptr;
  }
};

}  // namespace

Router::Match Router::match(std::string_view method, std::string_view path) const {
  Match result;
  const auto segments = split_path(path);
  Walker walker{segments, result.params};
  // The walk ignores the method, so the first node with handlers decides, even if only a parameter
  // route would have served this method.
  const Node* node = walker.walk(root_.get(), 0);
  if (!node) return result;
  for (const auto& [m, h] : node->handlers) result.allowed.push_back(m);
  auto it = node->handlers.find(method);
  if (it == node->handlers.end() && method == "HEAD") it = node->handlers.find("GET");
  if (it != node->handlers.end()) {
    // These pointers refer into the route tree, so a Match must not outlive the Router.
    result.handler = &it->second.handler;
    result.work = it->second.work;
    if (it->second.upload_gate) result.upload_gate = &it->second.upload_gate;
  }
  return result;
}

Response Router::dispatch(Request& request) const {
  Match m = match(request.method, request.path);
  if (m.handler) {
    request.params = std::move(m.params);
    return (*m.handler)(request);
  }
  // match fills allowed for any path it finds, so an empty list means that the path is unknown.
  if (m.allowed.empty()) throw HttpError(404, "Rota não encontrada.");
  std::string allow;
  for (const auto& a : m.allowed) allow += (allow.empty() ? "" : ", ") + a;
  Response r = Response::error(405, "Método não permitido para esta rota.");
  r.set_header("Allow", allow);
  return r;
}

}  // namespace vorn::http
