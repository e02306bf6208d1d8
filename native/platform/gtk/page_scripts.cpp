#include "platform/gtk/page_scripts.hpp"

namespace brs::gtk {

std::string bridge_script(std::string_view key) {
    // The key is Z85 (no quote or backslash), so it sits safely in a string literal.
    std::string s = R"JS((() => {
  if (window.__BRS_IPC__) return;
  const KEY = ")JS";
    s += key;
    s += R"JS(";
  const handlers = window.webkit.messageHandlers;
  const post = (name, message) => handlers[name].postMessage(message);
  const unwrap = (answer) => {
    if (answer && answer.ok === true) return answer.value;
    throw (answer ? answer.error : 'لا جواب من البرنامج');
  };
  async function overScheme(cmd, body, headers, binary) {
    const h = Object.assign({}, headers || {}, { 'x-brs-key': KEY });
    // Lets the program make room for the whole body at once.
    const size = body instanceof Blob ? body.size : body && body.byteLength;
    if (Number.isSafeInteger(size) && size > 0) h['x-brs-size'] = String(size);
    const r = await fetch('ipc://localhost/' + encodeURIComponent(cmd), { method: 'POST', body, headers: h });
    const type = r.headers.get('content-type') || '';
    if (r.ok) {
      if (!binary && type.startsWith('application/json')) return JSON.parse(await r.text());
      return r.arrayBuffer();
    }
    const text = await r.text();
    let value;
    try { value = JSON.parse(text); } catch (e) { value = text; }
    throw value;
  }
  const listeners = new Map();
  let closeHandlers = [];
  const shell = (op, extra) => post(')JS";
    s += shell_handler;
    s += R"JS(', Object.assign({ op, key: KEY }, extra || {})).then(unwrap);
  const api = {
    kind: 'webkit',
    invoke: (cmd, args) => post(')JS";
    s += ipc_handler;
    s += R"JS(', { cmd: String(cmd), args: args == null ? {} : args, key: KEY }).then(unwrap),
    invokeRaw: (cmd, body, headers) => overScheme(String(cmd), body, headers, false),
    invokeBinary: (cmd, args) =>
      overScheme(String(cmd), JSON.stringify(args == null ? {} : args), { 'content-type': 'application/json' }, true),
    listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      return () => { const set = listeners.get(event); if (set) set.delete(cb); };
    },
    setZoom: (factor) => shell('zoom', { factor: Number(factor) }),
    // The window's close button asks these first; any answer of false keeps the window open.
    onCloseRequested(cb) {
      closeHandlers.push(cb);
      return () => { closeHandlers = closeHandlers.filter((h) => h !== cb); };
    },
    close: () => shell('destroy'),
    __emit(event, payload) {
      const set = listeners.get(event);
      if (!set) return;
      for (const cb of Array.from(set)) {
        try { cb(payload); } catch (e) { console.error(e); }
      }
    },
    async __closeRequested() {
      for (const h of closeHandlers.slice()) {
        try { if ((await h()) === false) return false; } catch (e) { console.error(e); }
      }
      return true;
    },
    __shell: shell,
  };
  Object.defineProperty(window, '__BRS_IPC__', { value: Object.freeze(api), configurable: false, writable: false });
})();
)JS";
    return s;
}

std::string opener_script() {
    return R"JS((() => {
  const protocols = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    const a = e.composedPath().find((el) => el instanceof Element && el.localName === 'a');
    if (!a || !a.href) return;
    if (!(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try { url = new URL(a.href, location.href); } catch (err) { return; }
    if (!protocols.includes(url.protocol) || url.origin === location.origin) return;
    e.preventDefault();
    window.__BRS_IPC__.__shell('open_url', { url: url.href }).catch((err) => console.error(err));
  });
})();
)JS";
}

std::string dialog_script() {
    return R"JS((() => {
  window.alert = (message) => {
    window.__BRS_IPC__.__shell('alert', { text: message === undefined ? '' : String(message) })
      .catch((err) => console.error(err));
  };
  window.confirm = (message) =>
    window.__BRS_IPC__.__shell('confirm', { text: message === undefined ? '' : String(message) })
      .then((v) => v === true);
})();
)JS";
}

}  // namespace brs::gtk
