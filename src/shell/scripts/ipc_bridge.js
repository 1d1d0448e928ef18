// The page's side of IPC. The shell calls this function expression with the window and web view
// labels. Every builtin the bridge relies on is taken before any page script runs, and nothing is
// looked up later on an object the page can reach, so a page that replaces builtins cannot make
// the bridge send anything but a string or bytes, nor see the secret of its document.
(function (labels) {
  "use strict";
  if (window.__PARCHMINT_IPC__) return;
  const fetchNative = window.fetch;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const isView = ArrayBuffer.isView;
  const min = Math.min;
  const U8 = Uint8Array;
  const PromiseNative = Promise;
  const MapNative = Map;
  const call = Function.prototype.call;
  const rejected = call.bind(PromiseNative.reject, PromiseNative);
  const uncurry = (fn) => call.bind(fn);
  const getter = (proto, name) => uncurry(Object.getOwnPropertyDescriptor(proto, name).get);
  const bufferByteLength = getter(ArrayBuffer.prototype, "byteLength");
  const objectTag = uncurry(Object.prototype.toString);
  const typedProto = Object.getPrototypeOf(U8.prototype);
  const typedBuffer = getter(typedProto, "buffer");
  const typedOffset = getter(typedProto, "byteOffset");
  const typedLength = getter(typedProto, "byteLength");
  const viewBuffer = getter(DataView.prototype, "buffer");
  const viewOffset = getter(DataView.prototype, "byteOffset");
  const viewLength = getter(DataView.prototype, "byteLength");
  const responseText = uncurry(Response.prototype.text);
  const responseHeaders = getter(Response.prototype, "headers");
  const headersGet = uncurry(Headers.prototype.get);
  const promiseThen = uncurry(PromiseNative.prototype.then);
  const mapGet = uncurry(MapNative.prototype.get);
  const mapSet = uncurry(MapNative.prototype.set);
  const mapDelete = uncurry(MapNative.prototype.delete);
  const setTimer = setTimeout;
  const clearTimer = clearTimeout;
  const CustomEventNative = CustomEvent;
  const eventDetail = getter(CustomEventNative.prototype, "detail");
  const dispatchEvent = uncurry(EventTarget.prototype.dispatchEvent);
  const addEventListener = uncurry(EventTarget.prototype.addEventListener);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const charAt = uncurry(String.prototype.charAt);
  const doc = document;
  const removeEventListener = uncurry(EventTarget.prototype.removeEventListener);
  const preventDefault = uncurry(Event.prototype.preventDefault);
  const responseBytes = uncurry(Response.prototype.arrayBuffer);

  // The relay makes this document's secret and hands it over while the document starts, when no
  // page script exists yet to listen. Whichever of the two scripts runs second completes it.
  let token = "";
  function takeToken(event) {
    let detail;
    try {
      detail = eventDetail(event);
    } catch (_) {
      return;
    }
    if (typeof detail !== "string" || token) return;
    token = detail;
    preventDefault(event);
    removeEventListener(doc, "parchmint-ipc-token", takeToken);
  }
  addEventListener(doc, "parchmint-ipc-token", takeToken);
  if (!token) dispatchEvent(doc, new CustomEventNative("parchmint-ipc-hello", { __proto__: null, cancelable: true }));

  const base = location.origin + "/__parchmint_ipc/";
  const chunkSize = 4 * 1024 * 1024;
  const maxMessage = chunkSize + 64 * 1024;
  const chunksInFlight = 4;
  let nextUpload = 1;

  // A fresh Uint8Array over the bytes of an ArrayBuffer or view, or null for anything else.
  // The getters throw for objects that only pretend to be buffers. Plain arguments are told apart
  // without a throw: an exception on every JSON call would cost more than the call's own work.
  function bytesOf(value) {
    if (value === null || typeof value !== "object") return null;
    try {
      if (isView(value)) {
        try {
          return new U8(typedBuffer(value), typedOffset(value), typedLength(value));
        } catch (_) {
          return new U8(viewBuffer(value), viewOffset(value), viewLength(value));
        }
      }
      if (objectTag(value) !== "[object ArrayBuffer]") return null;
      return new U8(value, 0, bufferByteLength(value));
    } catch (_) {
      return null;
    }
  }

  // Object literals, not a builtin that the page could wrap, hold the secret: they have no
  // prototype and their members are defined, so no setter or getter of the page ever runs.
  function post(path, body, type, upload, args) {
    const headers = { __proto__: null, "X-Parchmint-Token": token, "Content-Type": type };
    if (upload) headers["X-Parchmint-Upload"] = "" + upload;
    if (args !== undefined) headers["X-Parchmint-Args"] = encode(args);
    const init = { __proto__: null, method: "POST", body, headers, cache: "no-store" };
    return promiseThen(fetchNative(base + path, init), (response) => {
      const responded = responseHeaders(response);
      if (headersGet(responded, "Content-Type") === "application/octet-stream") {
        return promiseThen(responseBytes(response), (buffer) => new U8(buffer));
      }
      return promiseThen(responseText(response), (text) => {
        const value = text.length ? parse(text) : null;
        if (headersGet(responded, "X-Parchmint-Rejected")) throw value;
        return value;
      });
    });
  }

  // JSON calls go to the relay in the top frame's own world, which the app's own pages alone
  // have; the answer comes back as "<id> +<json>" or "<id> -<json>". Where no relay takes the
  // call, it goes over the scheme, whose endpoint decides who sent it.
  const pending = new MapNative();
  let nextCall = 1;

  // Byte answers of relayed calls: the shell's web process extension stores each under its
  // transfer's id just before the call's answer "=<id>" names it, and that answer alone takes it.
  // The host never reuses an id, so however many answers arrive, none displaces another.
  // What waits is bounded by bytes, at as much as a view's uploads may hold on their way in, so a
  // read as large as any upload fits whole; a buffer past it is refused, and the host answers its
  // call with an error. Bytes that no answer will name (their document ended on the way and they
  // reached the next) are dropped once they waited as long as an idle upload may.
  const arrived = new MapNative();
  const maxArrivedBytes = 1024 * 1024 * 1024;
  const unclaimedFor = 30 * 1000;
  let arrivedBytes = 0;

  function dropBytes(id) {
    const entry = mapGet(arrived, id);
    if (entry === undefined) return undefined;
    mapDelete(arrived, id);
    clearTimer(entry.timer);
    arrivedBytes -= entry.size;
    return entry.buffer;
  }

  function takeBytes(id, buffer) {
    if (typeof id !== "number" || mapGet(arrived, id) !== undefined) return false;
    let size;
    try {
      size = bufferByteLength(buffer);
    } catch (_) {
      return false;
    }
    if (size > maxArrivedBytes - arrivedBytes) return false;
    arrivedBytes += size;
    const timer = setTimer(() => dropBytes(id), unclaimedFor);
    mapSet(arrived, id, { __proto__: null, buffer, size, timer });
    return true;
  }

  function claimBytes(id) {
    const buffer = dropBytes(id);
    if (buffer === undefined) return rejected("the bytes of the answer did not arrive");
    return new U8(buffer);
  }

  addEventListener(doc, "parchmint-ipc-answer", (event) => {
    let detail;
    try {
      detail = eventDetail(event);
    } catch (_) {
      return;
    }
    if (typeof detail !== "string") return;
    const cut = indexOf(detail, " ");
    const id = +slice(detail, 0, cut);
    const waiting = mapGet(pending, id);
    if (!waiting) return;
    mapDelete(pending, id);
    let value;
    try {
      value = parse(slice(detail, cut + 2));
    } catch (error) {
      return waiting.reject(error);
    }
    const kind = charAt(detail, cut + 1);
    if (kind === "+") waiting.resolve(value);
    else if (kind === "=") waiting.resolve(claimBytes(value));
    else waiting.reject(value);
  });

  // The answer's promise, or null when no relay took the call.
  function relay(name, body) {
    const id = nextCall++;
    const init = { __proto__: null, detail: id + " [" + stringify(name) + "," + body + "]", cancelable: true };
    let settle;
    const answer = new PromiseNative((resolve, reject) => (settle = { resolve, reject }));
    mapSet(pending, id, settle);
    if (!dispatchEvent(doc, new CustomEventNative("parchmint-ipc-call", init))) return answer;
    mapDelete(pending, id);
    return null;
  }

  // The chunks of every upload share one line, oldest upload first, with `chunksInFlight` on the
  // way at most. The engine takes one request at a time, so uploads sent side by side would each
  // finish late; in line, the oldest call's bytes arrive first and its answer comes early, while
  // the next chunk is always at hand.
  let firstUpload = null;  // the oldest upload with chunks not yet sent
  let lastUpload = null;
  let chunksRunning = 0;

  function pumpChunks() {
    while (chunksRunning < chunksInFlight && firstUpload) {
      const upload = firstUpload;
      if (upload.failed || upload.offset === upload.total) {
        firstUpload = upload.next;
        if (!firstUpload) lastUpload = null;
        continue;
      }
      const length = min(chunkSize, upload.total - upload.offset);
      const chunk = new U8(upload.buffer, upload.start + upload.offset, length);
      const path = ".chunk/" + upload.id + "/" + upload.offset + "/" + upload.total;
      upload.offset += length;
      upload.running++;
      chunksRunning++;
      promiseThen(
        post(path, chunk, "application/octet-stream", 0),
        () => {
          chunksRunning--;
          upload.running--;
          if (!upload.failed && upload.offset === upload.total && upload.running === 0) upload.resolve(upload.id);
          pumpChunks();
        },
        (error) => {
          chunksRunning--;
          upload.running--;
          if (!upload.failed) upload.reject(error);
          upload.failed = true;
          pumpChunks();
        },
      );
    }
  }

  function sendChunks(bytes) {
    return new PromiseNative((resolve, reject) => {
      const upload = {
        __proto__: null, next: null, id: nextUpload++, buffer: typedBuffer(bytes), start: typedOffset(bytes),
        total: typedLength(bytes), offset: 0, running: 0, failed: false, resolve, reject,
      };
      if (lastUpload) lastUpload.next = upload;
      else firstUpload = upload;
      lastUpload = upload;
      pumpChunks();
    });
  }

  // Byte calls reach their commands in the order the page made them: a call is named only once the
  // byte call before it has been answered, while its own bytes already travel as an upload. The
  // next call is named before the page hears the answer, so that request does not queue behind the
  // chunks of the calls the page starts on hearing it.
  let firstByteCall = null;  // the oldest byte call not yet answered
  let lastByteCall = null;

  function nameNextByteCall() {
    const entry = firstByteCall;
    if (!entry || entry.named || !entry.send) return;
    entry.named = true;
    let answer;
    try {
      answer = entry.send();
    } catch (error) {
      answer = rejected(error);
    }
    promiseThen(
      answer,
      (value) => finishByteCall(entry, entry.resolve, value),
      (error) => finishByteCall(entry, entry.reject, error),
    );
  }

  function finishByteCall(entry, settle, result) {
    firstByteCall = entry.next;
    if (!firstByteCall) lastByteCall = null;
    nameNextByteCall();
    settle(result);
  }

  // A call whose bytes went ahead as an upload is named over the relay where there is one: a
  // request over the scheme would queue behind the chunks of later calls.
  function sendBytes(name, bytes, beside) {
    const total = typedLength(bytes);
    const path = encode(name);
    const named = (upload) =>
      (upload && relay(name, (beside === undefined ? "null" : beside) + "," + upload)) ||
      post(path, upload ? "" : bytes, "application/octet-stream", upload, beside);
    const entry = { __proto__: null, next: null, named: false, send: null, resolve: null, reject: null };
    const answer = new PromiseNative((resolve, reject) => {
      entry.resolve = resolve;
      entry.reject = reject;
    });
    const alone = !firstByteCall;
    if (lastByteCall) lastByteCall.next = entry;
    else firstByteCall = entry;
    lastByteCall = entry;
    // A small call with no call before it takes its bytes along; others send theirs ahead.
    if (total === 0 || (alone && total <= chunkSize)) {
      entry.send = () => named(0);
    } else {
      promiseThen(
        sendChunks(bytes),
        (upload) => {
          entry.send = () => named(upload);
          nameNextByteCall();
        },
        (error) => {
          entry.send = () => rejected(error);
          nameNextByteCall();
        },
      );
    }
    nameNextByteCall();
    return answer;
  }

  // `options.args`: the JSON arguments that go beside a byte payload (a handle, a path).
  function invoke(name, args, options) {
    const bytes = bytesOf(args);
    try {
      const text = "" + name;
      if (bytes) {
        const extra = options === undefined || options === null ? undefined : options.args;
        return sendBytes(text, bytes, extra === undefined ? undefined : stringify(extra));
      }
      let body = args === undefined ? "{}" : stringify(args);
      if (typeof body !== "string") body = "null";
      // The command name goes into a URL only when no relay takes the call.
      // The shell refuses a longer body anyway; refusing it here spares the engine from carrying it over.
      if (body.length > maxMessage) return rejected("IPC message is too large");
      return relay(text, body) || post(encode(text), body, "application/json", 0);
    } catch (error) {
      return rejected(error);
    }
  }

  const callbacks = new MapNative();
  let nextCallback = 1;

  function transformCallback(callback, once) {
    const id = nextCallback++;
    mapSet(callbacks, id, { callback, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    mapDelete(callbacks, id);
  }

  function runCallback(id, data) {
    const entry = mapGet(callbacks, id);
    if (!entry) return;
    if (entry.once) mapDelete(callbacks, id);
    entry.callback(data);
  }

  // The shell delivers an event as the JSON texts of [[handler, listener id], ...] and of the
  // payload, with the event's name; they are parsed here with the builtin taken at start.
  function deliverEvent(targetsText, event, payloadText) {
    const targets = parse(targetsText);
    const payload = parse(payloadText);
    for (let i = 0; i < targets.length; i++) {
      try {
        runCallback(targets[i][0], { event, id: targets[i][1], payload });
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  }

  Object.defineProperty(window, "__PARCHMINT_IPC__", {
    value: Object.freeze({
      invoke,
      transformCallback,
      unregisterCallback,
      runCallback,
      deliverEvent,
      takeBytes,
      labels: Object.freeze({ window: labels.window, webview: labels.webview }),
    }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})
