/*
 * Gives a web page its IPC object by filling a script template and linking that script into HTML.
 * bridge_script puts the key and the first event number into the template. In the page, calls go
 * out as POST requests to /ipc/, and events come back through one polling loop that the first
 * listener starts. inject_bridge only edits text and refers to the script by its URL.
 */
#include "testhost/bridge.hpp"

#include <algorithm>
#include <cctype>

namespace brs::testhost {
namespace {

constexpr std::string_view script_tag = "<script src=\"/__brs_bridge.js\"></script>";

// send decodes by the answer's content type, JSON or an ArrayBuffer, and throws the decoded value
// on an error status, so a refused command rejects with its own error. poll moves its cursor
// before it calls the listeners, and a failed request waits 500 ms and asks again from the same
// cursor.
constexpr std::string_view bridge_template = R"JS((() => {
  "use strict";
  const KEY = "@TOKEN@";
  const listeners = new Map();
  let closeHandlers = [];
  let after = @FIRST@;
  let polling = false;

  async function send(cmd, body, headers) {
    let r;
    try {
      r = await fetch("/ipc/" + encodeURIComponent(cmd), {
        method: "POST",
        headers: { ...headers, "x-brs-key": KEY },
        body,
      });
    } catch (e) {
      throw String((e && e.message) || e);
    }
    const type = r.headers.get("content-type") || "";
    const value = type.startsWith("application/json") ? await r.json() : await r.arrayBuffer();
    if (!r.ok) throw value;
    return value;
  }

  function emit(event, payload) {
    for (const cb of [...(listeners.get(event) || [])]) {
      try {
        cb(payload);
      } catch (e) {
        console.error(e);
      }
    }
  }

  async function poll() {
    for (;;) {
      try {
        const r = await fetch("/events?after=" + after, { headers: { "x-brs-key": KEY } });
        if (!r.ok) throw new Error("events " + r.status);
        for (const e of await r.json()) {
          after = Math.max(after, e.seq);
          emit(e.event, e.payload);
        }
      } catch (e) {
        await new Promise((resolve) => setTimeout(resolve, 500));
      }
    }
  }

  const json = { "content-type": "application/json" };
  Object.defineProperty(window, "__BRS_IPC__", {
    value: Object.freeze({
      kind: "testhost",
      invoke: (cmd, args) => send(cmd, JSON.stringify(args ?? {}), json),
      invokeRaw: (cmd, body, headers) => send(cmd, body, headers || {}),
      invokeBinary: (cmd, args) => send(cmd, JSON.stringify(args ?? {}), json),
      listen(event, cb) {
        if (!listeners.has(event)) listeners.set(event, new Set());
        listeners.get(event).add(cb);
        if (!polling) {
          polling = true;
          poll();
        }
        return () => listeners.get(event).delete(cb);
      },
      // As in the program's window: its close button asks these first; an answer of false keeps it open.
      onCloseRequested(cb) {
        closeHandlers.push(cb);
        return () => { closeHandlers = closeHandlers.filter((h) => h !== cb); };
      },
      async __closeRequested() {
        for (const h of closeHandlers.slice()) {
          try { if ((await h()) === false) return false; } catch (e) { console.error(e); }
        }
        return true;
      },
      __emit: emit,
    }),
    writable: false,
    configurable: false,
  });
})();
)JS";

// Changes the first match only, which is enough because each placeholder stands once in the
// template.
void replace(std::string& s, std::string_view what, std::string_view with) {
    size_t at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
}

}  // namespace

std::string bridge_script(std::string_view token, uint64_t first_event) {
    std::string s(bridge_template);
    replace(s, "@TOKEN@", token);
    replace(s, "@FIRST@", std::to_string(first_event));
    return s;
}

std::string inject_bridge(std::string_view html) {
    std::string lower(html);
    // The search runs on a lower-case copy. Each byte maps to one byte, so positions found in the
    // copy are valid in the original text too.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string out(html);
    size_t at = lower.find("<head");
    // The character after the name decides: '>' or white space ends it, so <head lang="en"> is
    // accepted.
    while (at != std::string::npos && at + 5 < lower.size() && lower[at + 5] != '>' && !std::isspace(static_cast<unsigned char>(lower[at + 5])))
        at = lower.find("<head", at + 5);  // not <header>
    if (at != std::string::npos) {
        size_t close = lower.find('>', at);
        // Inserting after the closing '>' keeps the tag's attributes whole: for "<head><title>"
        // the '>' is at 5 and the script tag goes in at 6.
        if (close != std::string::npos) return out.insert(close + 1, script_tag);
    }
    // A page without <head>: the tag still comes before any of the page's own scripts.
    size_t html_tag = lower.find("<html");
    if (html_tag != std::string::npos) {
        size_t close = lower.find('>', html_tag);
        if (close != std::string::npos) return out.insert(close + 1, "<head>" + std::string(script_tag) + "</head>");
    }
    // With neither tag present, a bare fragment still gets the bridge, ahead of its own content.
    return std::string(script_tag) + out;
}

}  // namespace brs::testhost
