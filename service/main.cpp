// vorn-service: the local stand-in for the hosted Vorn service (HTTP API, push endpoint and the
// built interface on one port).
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>

#include "app/application.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "net/server.hpp"

#ifndef VORN_WEB_DIR
#define VORN_WEB_DIR "build/interface"
#endif

int main(int argc, char** argv) {
  auto parsed = vorn::parse_command_line(argc, argv, VORN_WEB_DIR);
  if (!parsed.settings) {
    std::fputs(parsed.message.c_str(), parsed.help ? stdout : stderr);
    return parsed.help ? 0 : 2;
  }
  // Whatever the service creates in its data directory (database, mails, uploads, releases) is
  // for its own user only.
  ::umask(077);
  if (sodium_init() < 0) {
    vorn::log::error("libsodium failed to initialise");
    return 1;
  }
  try {
    vorn::Application app(std::move(*parsed.settings));
    vorn::net::Server server(app);
    server.listen();
    app.bound_to(server.port());
    const auto& s = app.settings();
    vorn::log::info("listening on http://" + s.host + ":" + std::to_string(server.port()) +
                    " (data " + s.data_dir.string() + ", interface " + s.web_dir.string() + ")");
    server.run();
    vorn::log::info("stopped");
    return 0;
  } catch (const std::exception& e) {
    vorn::log::error(std::string("cannot start: ") + e.what());
    return 1;
  }
}
