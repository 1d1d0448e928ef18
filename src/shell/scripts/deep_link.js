// The deep-link plugin's script API: the link the program was started with, and new links.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.deepLink) return;
  const invoke = api.core.invoke;
  const member = {
    getCurrent: () => invoke("plugin:deep-link|get_current"),
    onOpenUrl: (handler) => api.event.listen("deep-link://new-url", (event) => handler(event.payload)),
  };
  Object.defineProperty(api, "deepLink", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
