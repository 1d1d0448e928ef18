// The opener plugin's script API: open URLs and paths with the desktop's default application.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.opener) return;
  const invoke = api.core.invoke;
  const member = {
    openUrl: (url, openWith) => invoke("plugin:opener|open_url", { url, with: openWith }),
    openPath: (path, openWith) => invoke("plugin:opener|open_path", { path, with: openWith }),
    revealItemInDir: (path) => invoke("plugin:opener|reveal_item_in_dir", { path }),
  };
  Object.defineProperty(api, "opener", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
