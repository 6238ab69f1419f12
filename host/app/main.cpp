#include <cstdio>
#include <cstring>
#include <exception>

#include "app/application.hpp"
#include "core/config.hpp"

int main(int argc, char** argv) {
  try {
    vorn::PlatformOptions options;
    options.app_id = std::string(vorn::config::kAppId);
    options.product_name = std::string(vorn::config::kProductName);
    options.version = std::string(vorn::config::kVersion);
    options.scheme = std::string(vorn::config::kScheme);
    options.dev_server_origin = std::string(vorn::config::kDevServerOrigin);
    const auto paths = vorn::app_paths(vorn::config::kAppId, vorn::config::kProductName);
    options.data_dir = (paths.data_dir / "webview").string();
    options.cache_dir = (paths.cache_dir / "webview").string();
    // Test-only switch for end-to-end runs under WebKit's WebDriver; see host/README.md.
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    auto platform = vorn::make_platform(options);
    vorn::Application app(*platform, paths);
    return app.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorn: the application failed while running: %s\n", e.what());
    return 1;
  }
}
