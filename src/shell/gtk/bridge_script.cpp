/*
 * Builds the bridge script by filling three markers in a fixed JavaScript template: the secret as
 * a JSON string literal, the dispatch function's name, and the bare flag. The script posts each
 * message to the "tessel" message handler with the secret, parses the reply envelope into a
 * resolved value or a thrown one, and keeps a set of listeners per event for the dispatch function
 * to call in turn.
 */
#include "shell/gtk/bridge_script.h"

#include <nlohmann/json.hpp>

namespace tessel::shell {

namespace {

// The handler of window.webkit.messageHandlers is visible to every frame, so a frame could post to it;
// without the secret its messages are dropped. The secret lives only inside this closure.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const secret = @SECRET@;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessel;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const listeners = new Map();

  function send(kind, name, args) {
    let message;
    try {
      message = stringify({ secret, kind, name: String(name), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then((reply) => {
      const answer = parse(reply);
      if (answer.ok) return answer.value;
      throw answer.value;
    });
  }

  const shell = Object.freeze({
    platform: 'linux',
    invoke: (command, args) => send('command', command, args),
    call: (name, args) => send('shell', name, args),
    listen(event, handler) {
      const key = String(event);
      let set = listeners.get(key);
      if (!set) listeners.set(key, (set = new Set()));
      const entry = (payload) => handler(payload);
      set.add(entry);
      return () => { set.delete(entry); };
    },
  });

  Object.defineProperty(window, 'tesselShell', { value: shell, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, '@DISPATCH@', {
    enumerable: false, configurable: false, writable: false,
    value: (event, payload) => {
      const set = listeners.get(event);
      if (!set) return;
      for (const entry of [...set]) {
        try { entry(payload); } catch (error) { setTimeout(() => { throw error; }); }
      }
    },
  });
  if (@BARE@) Object.defineProperty(window, '__TESSEL_BARE__', { value: true, enumerable: false, configurable: false, writable: false });
})();)JS";

// Replaces only the first occurrence; a marker that is absent leaves the text unchanged. Each
// marker appears once in the template.
void replace(std::string& text, std::string_view marker, std::string_view value)
{
    auto at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), value);
}

}

std::string bridge_script(std::string_view secret, bool bare)
{
    std::string script(script_template);
    // JSON-encoding gives a quoted, escaped string literal, so no character in the secret can end
    // the literal early or inject script.
    replace(script, "@SECRET@", nlohmann::json(std::string(secret)).dump());
    // The dispatch name lands inside the template's quotes, as the property that
    // GtkApplication::emit calls on window.
    replace(script, "@DISPATCH@", dispatch_function);
    // The marker becomes a literal boolean, so the script defines __TESSEL_BARE__ only when bare
    // is true.
    replace(script, "@BARE@", bare ? "true" : "false");
    return script;
}

}
