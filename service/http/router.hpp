#pragma once
// Route table: patterns of literal and {name} segments, dispatched by method. A literal segment
// wins over a parameter at the same depth; unknown paths answer 404, known paths with another
// method 405 with an Allow header.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/request.hpp"
#include "http/response.hpp"

namespace vorn::http {

using Handler = std::function<Response(Request&)>;

// Handlers that spend long on the CPU (password hashing) are marked kBlocking so the network
// layer runs them off its threads and quick requests keep flowing meanwhile.
enum class Work { kQuick, kBlocking };

// Whether the caller of an upload route may send a body up to the upload limit. It sees the
// request's head only (method, path, headers), before any of the body is read; every other
// request, and an upload whose gate says no, is held to the ordinary body limit.
using UploadGate = std::function<bool(const Request&)>;

class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Throws std::logic_error on a duplicate method + pattern or a malformed pattern.
  void add(std::string_view method, std::string_view pattern, Handler handler,
           Work work = Work::kQuick);
  void get(std::string_view p, Handler h, Work w = Work::kQuick) { add("GET", p, std::move(h), w); }
  void post(std::string_view p, Handler h, Work w = Work::kQuick) {
    add("POST", p, std::move(h), w);
  }
  void put(std::string_view p, Handler h, Work w = Work::kQuick) { add("PUT", p, std::move(h), w); }
  void patch(std::string_view p, Handler h, Work w = Work::kQuick) {
    add("PATCH", p, std::move(h), w);
  }
  void del(std::string_view p, Handler h, Work w = Work::kQuick) {
    add("DELETE", p, std::move(h), w);
  }

  // Marks a route added before as one that takes multipart uploads, behind the gate.
  void accept_uploads(std::string_view method, std::string_view pattern, UploadGate gate);

  struct Match {
    const Handler* handler = nullptr;  // set when path and method match
    Work work = Work::kQuick;
    const UploadGate* upload_gate = nullptr;  // set for upload routes
    std::vector<std::string> allowed;         // methods of a matching path (for 405)
    std::map<std::string, std::string> params;
  };
  Match match(std::string_view method, std::string_view path) const;

  // Dispatches: 404 for unknown paths, 405 for a wrong method. HEAD is served by GET routes.
  Response dispatch(Request& request) const;

 private:
  struct Node;
  Node* node_for(std::string_view pattern);
  std::unique_ptr<Node> root_;
};

// Splits "/a/b/" into {"a","b"}; empty segments (double slashes) are kept so they do not match.
std::vector<std::string_view> split_path(std::string_view path);

}  // namespace vorn::http
