// The log plugin's script API. The host grants no log command, so every call is refused.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.log) return;
  const invoke = api.core.invoke;
  const levels = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 };
  const member = {};
  for (const [name, level] of Object.entries(levels)) {
    member[name] = (message, options = {}) => invoke("plugin:log|log", { level, message, ...options });
  }
  Object.defineProperty(api, "log", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
