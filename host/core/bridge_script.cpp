#include "core/bridge_script.hpp"

namespace vorn {
namespace {

// Each call gets an id and a pending promise; native code answers by id. Callbacks (channels,
// event handlers) are addressed the same way. The handler and the token are captured here,
// before any page script runs, so nothing on the page can swap them.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__VORN__) return;
  const token = "@TOKEN@";
  const handler = window.webkit.messageHandlers.vorn;
  const pending = new Map();
  const callbacks = new Map();
  let nextId = 1;
  const bridge = {
    invoke(cmd, args) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        try {
          handler.postMessage(JSON.stringify({ token, id, cmd, args: args ?? {} }));
        } catch (error) {
          pending.delete(id);
          reject(String(error));
        }
      });
    },
    transformCallback(fn, once = false) {
      const id = nextId++;
      callbacks.set(id, { fn, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    receive(message) {
      if (message.kind === "reply") {
        const call = pending.get(message.id);
        if (!call) return;
        pending.delete(message.id);
        if (message.ok) call.resolve(message.value);
        else call.reject(message.error);
      } else if (message.kind === "callback") {
        const callback = callbacks.get(message.id);
        if (!callback) return;
        if (callback.once) callbacks.delete(message.id);
        callback.fn(message.payload);
      }
    },
  };
  Object.defineProperty(window, "__VORN__", { value: Object.freeze(bridge) });
})();)JS";

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script(kScript);
  const std::string_view marker = "@TOKEN@";
  script.replace(script.find(marker), marker.size(), token);
  return script;
}

std::string page_delivery_script(const std::string& message_json) {
  return "window.__VORN__ && window.__VORN__.receive(" + message_json + ");";
}

}  // namespace vorn
