// The dialog plugin's script API: native open and save dialogs and message boxes.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.dialog) return;
  const invoke = api.core.invoke;
  const member = {
    open: (options = {}) => invoke("plugin:dialog|open", { options }),
    save: (options = {}) => invoke("plugin:dialog|save", { options }),
    message: (message, options = {}) => invoke("plugin:dialog|message", { message, ...(typeof options === "string" ? { title: options } : options) }),
    ask: (message, options = {}) => invoke("plugin:dialog|ask", { message, ...(typeof options === "string" ? { title: options } : options) }),
    confirm: (message, options = {}) => invoke("plugin:dialog|confirm", { message, ...(typeof options === "string" ? { title: options } : options) }),
  };
  Object.defineProperty(api, "dialog", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
