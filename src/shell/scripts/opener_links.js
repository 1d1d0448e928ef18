// Link clicks the opener takes over: a main-button click on an http(s), mailto or tel link that
// opens a new window ("_blank", or Ctrl/Shift held) goes to the desktop's default application.
(function () {
  "use strict";
  const ipc = window.__PARCHMINT_IPC__;
  if (!ipc) return;
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((element) => element instanceof Element && element.tagName === "A");
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch (_) {
      return;
    }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    ipc.invoke("plugin:opener|open_url", { url: url.toString() }).catch((error) => console.error(error));
  });
})();
