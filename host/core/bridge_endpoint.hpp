// The native end of the page bridge: checks who is calling, decodes the call, dispatches it and
// posts the reply back by call id.
#pragma once

#include <string>
#include <string_view>

#include "core/dispatcher.hpp"
#include "core/page_port.hpp"

namespace vorn {

// True when `url` is a document of `origin` ("scheme://host[:port]").
bool has_origin(std::string_view url, std::string_view origin);
// True when `url` is a document served from the app's own scheme and host (or, in development
// builds, from the development server).
bool is_app_origin(std::string_view url);

class BridgeEndpoint {
 public:
  // `token` is a per-process secret only the injected bridge script knows, so a frame of
  // another origin inside the page cannot forge calls through the shared message handler.
  BridgeEndpoint(const CommandDispatcher& dispatcher, std::string token, PagePost post);

  // `page_url` is the URL of the document that sent `text`, as the web view reports it. True
  // when the call was accepted (our page, well formed, with the token) and dispatched.
  bool on_message(std::string_view window, std::string_view page_url, std::string_view text);

  const std::string& token() const { return token_; }

 private:
  const CommandDispatcher& dispatcher_;
  std::string token_;
  PagePost post_;
};

}  // namespace vorn
