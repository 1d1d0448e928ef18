// Runs in a script world of its own, injected only into the top frame of the app's own pages:
// the one place where the message handlers of the bridge exist. It makes the secret of this
// document, hands it to the bridge and registers it with the shell, and it carries JSON calls
// from the bridge to the handler and the answers back, as strings in CustomEvents on the document.
//
// Why a call through here is the top page's own: only scripts that can reach this document can
// dispatch events on it, which is the page itself and frames of its own origin, and those can
// call the page's bridge directly anyway. Frames of other origins cannot touch the document, and
// pages of other origins get no relay. This world's builtins are its own, so nothing the page
// replaces changes what is sent; the handler still checks the view's page when a call arrives.
(() => {
  "use strict";
  const handlers = window.webkit.messageHandlers;
  const calls = handlers.parchmint_ipc;
  // One message may hold at most this many UTF-16 units; the shell checks the bytes again.
  const maxMessage = 4 * 1024 * 1024 + 64 * 1024;

  // The secret goes to the bridge while the document starts, before any page script can listen:
  // at once if the bridge runs first and waits for it, else when the bridge asks, once.
  let token = "";
  for (const byte of crypto.getRandomValues(new Uint8Array(16))) token += (byte < 16 ? "0" : "") + byte.toString(16);
  handlers.parchmint_ipc_document.postMessage(token);
  const handOver = () => !document.dispatchEvent(new CustomEvent("parchmint-ipc-token", { detail: token, cancelable: true }));
  if (!handOver()) {
    const hello = (event) => {
      document.removeEventListener("parchmint-ipc-hello", hello);
      event.preventDefault();
      handOver();
    };
    document.addEventListener("parchmint-ipc-hello", hello);
  }

  const answer = (text) => document.dispatchEvent(new CustomEvent("parchmint-ipc-answer", { detail: text }));
  document.addEventListener("parchmint-ipc-call", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const cut = detail.indexOf(" ");
    if (cut < 1) return;
    // Tells the bridge the call is taken; without a relay it would go over the scheme instead.
    event.preventDefault();
    const id = detail.slice(0, cut);
    if (detail.length - cut - 1 > maxMessage) return answer(id + " -" + JSON.stringify("IPC message is too large"));
    calls.postMessage(detail.slice(cut + 1)).then(
      (reply) => answer(id + " " + reply),
      (error) => answer(id + " -" + JSON.stringify("" + (error && error.message))),
    );
  });
})();
