// The shell's own command families. Commands of a family that has nothing to act on here
// (menus, tray, images) are permitted but answer "not available" from the dispatcher.
#include <filesystem>

#include "core/config.hpp"
#include "core/services/services.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The answers are fixed at registration. Each handler owns a copy of its value, so it does not
// depend on `info` living on; `d` is used only while registering.
void register_app(CommandDispatcher& d, const ShellInfo& info) {
  auto constant = [&d](const char* command, json value) {
    d.add_sync(command, [value](const json&) -> Result<json> { return value; });
  };
  constant("plugin:app|version", std::string(config::kVersion));
  constant("plugin:app|name", std::string(config::kProductName));
  constant("plugin:app|identifier", std::string(config::kAppId));
  constant("plugin:app|shell_version", info.engine_version);
  constant("plugin:app|bundle_type", nullptr);
  constant("plugin:app|supports_multiple_windows", false);
}

// The handlers keep a reference to the hub, so it must outlive their last call.
void register_events(CommandDispatcher& d, EventHub& events) {
  d.add_sync("plugin:event|listen", [&events](const json& args) -> Result<json> {
    const auto handler = integer_arg(args, "handler");
    // Checked before the cast, which would turn -1 into 18446744073709551615.
    if (handler < 0) return Error{"handler must be a callback id"};
    return json(events.listen(string_arg(args, "event"), static_cast<std::uint64_t>(handler)));
  });
  // `eventId` is the id that listen answered with, not the page's callback id.
  d.add_sync("plugin:event|unlisten", [&events](const json& args) -> Result<json> {
    events.unlisten(string_arg(args, "event"),
                    static_cast<std::uint64_t>(integer_arg(args, "eventId")));
    return json(nullptr);
  });
  // One window: emitting to it or to everyone is the same.
  auto emit = [&events](const json& args) -> Result<json> {
    // An event without a payload is emitted with null.
    events.emit(string_arg(args, "event"), args.contains("payload") ? args["payload"] : json());
    return json(nullptr);
  };
  d.add_sync("plugin:event|emit", emit);
  d.add_sync("plugin:event|emit_to", emit);
}

// The three data and config names share one directory. An unknown name is an error and never falls
// back to a default.
Result<fs::path> directory_of(const ShellInfo& info, const json& value) {
  if (!value.is_string()) return Error{"directory must be a name"};
  const auto name = value.get<std::string>();
  if (name == "appData" || name == "appLocalData" || name == "appConfig")
    return info.paths.data_dir;
  if (name == "appLog") return info.paths.log_dir;
  if (name == "appCache") return info.paths.cache_dir;
  return Error{"unknown directory " + name};
}

// Handlers that need `info` copy it, because it refers to a parameter of register_shell_commands
// that is gone once registration ends.
void register_paths(CommandDispatcher& d, const ShellInfo& info) {
  auto path_of = [](const json& args) { return fs::path(string_arg(args, "path")); };
  d.add_sync("plugin:path|resolve_directory", [info](const json& args) -> Result<json> {
    auto dir = directory_of(info, require_arg(args, "directory"));
    if (!dir) return Error{dir.error()};
    fs::path out = *dir;
    if (args.contains("path") && args["path"].is_string()) out /= args["path"].get<std::string>();
    return json(out.lexically_normal().string());
  });
  d.add_sync("plugin:path|basename", [path_of](const json& args) -> Result<json> {
    auto name = path_of(args).filename().string();
    if (args.contains("ext") && args["ext"].is_string()) {
      const auto ext = args["ext"].get<std::string>();
      // The extension is cut only when something remains, so `.gz` with ext `.gz` stays whole. The
      // dot belongs to `ext`: `file.tar.gz` with `gz` would give `file.tar.`.
      if (name.ends_with(ext) && name.size() > ext.size()) name.resize(name.size() - ext.size());
    }
    return json(name);
  });
  d.add_sync("plugin:path|dirname", [path_of](const json& args) -> Result<json> {
    // Purely textual: `/x/y/` gives `/x/y`, and a bare `file` gives an empty string.
    return json(path_of(args).parent_path().string());
  });
  d.add_sync("plugin:path|extname", [path_of](const json& args) -> Result<json> {
    const auto ext = path_of(args).extension().string();
    // extension() includes the dot, which is cut here: `file.tar.gz` gives `gz`. The empty case is
    // kept apart because substr(1) on an empty string throws.
    return json(ext.empty() ? ext : ext.substr(1));
  });
  d.add_sync("plugin:path|is_absolute", [path_of](const json& args) -> Result<json> {
    return json(path_of(args).is_absolute());
  });
  // Works on the text alone, without reading the disk or following symbolic links: `/a/b/..`
  // becomes `/a/`.
  d.add_sync("plugin:path|normalize", [path_of](const json& args) -> Result<json> {
    return json(path_of(args).lexically_normal().string());
  });
  auto join = [](const json& args) -> Result<json> {
    const json& parts = require_arg(args, "paths");
    // Wrong argument types are thrown as ArgumentError, which also passes through resolve, since
    // that calls this lambda directly.
    if (!parts.is_array()) throw ArgumentError("argument `paths` must be a list");
    fs::path out;
    for (const auto& part : parts) {
      if (!part.is_string()) throw ArgumentError("argument `paths` must hold strings");
      // An absolute part replaces what was joined before it: `a`, `/b`, `c` gives `/b/c`. An empty
      // list gives an empty path.
      out /= part.get<std::string>();
    }
    return json(out.lexically_normal().string());
  };
  d.add_sync("plugin:path|join", join);
  d.add_sync("plugin:path|resolve", [join](const json& args) -> Result<json> {
    auto joined = join(args);
    if (!joined) return joined;
    // absolute() places a relative path under the process's current directory, so the answer
    // depends on where the host was started.
    return json(fs::absolute(joined->get<std::string>()).lexically_normal().string());
  });
}

void register_window_queries(CommandDispatcher& d, WindowQueries window) {
  auto constant = [&d](const char* command, json value) {
    d.add_sync(command, [value](const json&) -> Result<json> { return value; });
  };
  // Each query answers one field of the window's state, read on the UI thread.
  const std::pair<const char*, const char*> fields[] = {
      {"plugin:window|title", "title"},
      {"plugin:window|is_visible", "visible"},
      {"plugin:window|is_focused", "focused"},
      {"plugin:window|is_maximized", "maximized"},
      {"plugin:window|is_minimized", "minimized"},
      {"plugin:window|is_fullscreen", "fullscreen"},
      {"plugin:window|inner_size", "innerSize"},
      {"plugin:window|outer_size", "outerSize"},
      {"plugin:window|inner_position", "position"},
      {"plugin:window|outer_position", "position"},
      {"plugin:window|scale_factor", "scaleFactor"},
      {"plugin:window|theme", "theme"},
  };
  // Each handler copies the state callback and its key, so nothing refers to this table or to
  // `window` after registration. Both position queries read the same field.
  for (const auto& [command, field] : fields) {
    d.add_sync(
        command,
        [state = window.state, key = std::string(field)](const json&) -> Result<json> {
          auto current = state();
          if (!current) return Error{current.error()};
          // A field the state object lacks answers null, because operator[] inserts it into this
          // local copy.
          return (*current)[key];
        },
        RunOn::kMain);
  }
  // Changes the window rather than reading it, and passes on the reason when the host cannot do
  // so.
  d.add_sync(
      "plugin:window|internal_toggle_maximize",
      [toggle = window.toggle_maximize](const json&) -> Result<json> {
        auto done = toggle();
        if (!done) return Error{done.error()};
        return json(nullptr);
      },
      RunOn::kMain);
  d.add_sync("plugin:window|get_all_windows",
             [](const json&) -> Result<json> { return json::array({"main"}); });
  d.add_sync("plugin:webview|get_all_webviews", [](const json&) -> Result<json> {
    // The extra braces make a list holding one object; with one pair fewer the two entries would
    // become two-string lists.
    return json::array({{{"windowLabel", "main"}, {"label", "main"}}});
  });
  // Fixed answers that do not consult the window's state.
  for (const char* yes : {"plugin:window|is_closable", "plugin:window|is_decorated",
                          "plugin:window|is_enabled", "plugin:window|is_maximizable",
                          "plugin:window|is_minimizable", "plugin:window|is_resizable"}) {
    constant(yes, true);
  }
  constant("plugin:window|is_always_on_top", false);
}

}  // namespace

// `events` and `resources` are captured by reference and must outlive the registered handlers.
void register_shell_commands(CommandDispatcher& d, EventHub& events, ResourceRegistry& resources,
                             WindowQueries window, ShellInfo info) {
  register_app(d, info);
  register_events(d, events);
  register_paths(d, info);
  register_window_queries(d, std::move(window));
  d.add_sync("plugin:resources|close", [&resources](const json& args) -> Result<json> {
    const auto rid = integer_arg(args, "rid");
    // An id that was already closed is gone from the registry, so closing it twice gives this
    // error.
    if (!resources.close(rid)) return Error{"no resource with id " + std::to_string(rid)};
    return json(nullptr);
  });
}

}  // namespace vorn
