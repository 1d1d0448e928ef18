// Runs in a script world of its own, injected only into the top frame of the app's own pages:
// the one place where the message handler of JSON calls exists. It carries a call from the
// bridge to the handler and the answer back, as strings in CustomEvents on the document.
//
// Why a call through here is the top page's own: only scripts that can reach this document can
// dispatch events on it, which is the page itself and frames of its own origin, and those can
// call the page's bridge directly anyway. Frames of other origins cannot touch the document, and
// pages of other origins get no relay. This world's builtins are its own, so nothing the page
// replaces changes what is sent; the handler still checks the view's page when a call arrives.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.parchmint_ipc;
  const answer = (text) => document.dispatchEvent(new CustomEvent("parchmint-ipc-answer", { detail: text }));
  document.addEventListener("parchmint-ipc-call", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const cut = detail.indexOf(" ");
    if (cut < 1) return;
    // Tells the bridge the call is taken; without a relay it would go over the scheme instead.
    event.preventDefault();
    const id = detail.slice(0, cut);
    handler.postMessage(detail.slice(cut + 1)).then(
      (reply) => answer(id + " " + reply),
      (error) => answer(id + " -" + JSON.stringify("" + (error && error.message))),
    );
  });
})();
