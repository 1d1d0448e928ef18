// The dialog plugin's script API: native open and save dialogs and message boxes.
// open({title, filters: [{name, extensions}], defaultPath, multiple, directory}) and
// save({title, filters, defaultPath}) answer null on cancel, the path, or the list of paths;
// message(text, {title, kind: "info" | "warning" | "error", okLabel}) answers null once closed;
// ask and confirm (also cancelLabel) answer true or false. What the user picks becomes reachable
// for the fs plugin. Files dropped onto the window arrive as the event "files-dropped" with the
// payload {paths: [...]}, after they became reachable in the same way.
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
