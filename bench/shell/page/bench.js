// The page side of the shell benchmarks. The same script runs in the bare baseline and in the
// product; only the way it reaches native code differs. Results go back as one "report" call.
(() => {
  const bare = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bare;
  const product = !bare && window.__PARCHMINT__ && window.__PARCHMINT__.core;

  const show = (text) => {
    const state = document.getElementById('state');
    if (state) state.textContent = text;
    else document.addEventListener('DOMContentLoaded', () => show(text), { once: true });
  };
  if (!bare && !product) show('no host API: ' + Object.keys(window).filter((k) => k.startsWith('__')).join(','));

  function call(cmd, args) {
    if (bare) return bare.postMessage(JSON.stringify({ cmd, args: args === undefined ? null : args }));
    return product.invoke('bench_' + cmd, args === undefined ? {} : args);
  }

  // The first message: the harness times process start up to its arrival.
  call('hello').catch((e) => show('hello failed: ' + e));

  const MiB = 1 << 20;
  const now = () => performance.now();
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const loaded = new Promise((done) => {
    if (document.readyState === 'complete') done();
    else window.addEventListener('load', done, { once: true });
  });

  // The page clock ticks in whole milliseconds, so round trips are timed in batches. The first
  // few thousand calls run while the engine still compiles the calling code to its faster tiers:
  // a steady-state round trip is taken after them.
  async function roundTrips(invoke, batches, perBatch) {
    for (let i = 0; i < 3000; i++) await invoke();
    const means = [];
    for (let b = 0; b < batches; b++) {
      const t = now();
      for (let i = 0; i < perBatch; i++) await invoke();
      means.push(((now() - t) * 1000) / perBatch);
    }
    means.sort((a, b) => a - b);
    return { calls: batches * perBatch, median_batch_us: means[batches >> 1], best_batch_us: means[0] };
  }

  // The relay world's channel (bare only): a DOM event there, a DOM event back.
  const pendingRelay = new Map();
  let nextRelay = 1;
  if (bare) {
    document.addEventListener('bare-answer', (event) => {
      const { id, answer } = JSON.parse(event.detail);
      const done = pendingRelay.get(id);
      pendingRelay.delete(id);
      if (done) done(answer);
    });
  }
  function relayCall(cmd, args) {
    return new Promise((done) => {
      const id = nextRelay++;
      pendingRelay.set(id, done);
      const body = JSON.stringify({ cmd, args });
      document.dispatchEvent(new CustomEvent('bare-call', { detail: JSON.stringify({ id, body }) }));
    });
  }

  async function schemePing() {
    const r = await fetch('ipc/ping', { method: 'POST', body: '{"n":1}' });
    return r.text();
  }

  async function startMode() {
    await loaded;
    await sleep(1500);
    await call('ready');
    await sleep(300);
    const result = { mode: 'start' };
    result.rtt = await roundTrips(() => call('ping', { n: 1 }), 10, 1000);
    if (bare) result.scheme_rtt = await roundTrips(schemePing, 10, 500);
    if (bare) result.relay_rtt = await roundTrips(() => relayCall('ping', { n: 1 }), 10, 1000);
    if (bare) result.relay_hidden_from_page = !window.webkit.messageHandlers.bareworld;
    else result.gated_rtt = await roundTrips(() => product.invoke('plugin:app|version', {}), 10, 1000);
    return result;
  }

  // Word k of the payload holds k * 2654435761 mod 2^32, so a misplaced chunk shows.
  function makePayload(bytes) {
    const buffer = new ArrayBuffer(bytes);
    const words = new Uint32Array(buffer);
    for (let k = 0; k < words.length; k++) words[k] = Math.imul(k, 2654435761);
    return new Uint8Array(buffer);
  }

  async function barePipeline(bytes, chunk, inflight) {
    await call('payload_begin', { total: bytes.length });
    let next = 0;
    const lane = async () => {
      for (;;) {
        const offset = next;
        if (offset >= bytes.length) return;
        next += chunk;
        const body = bytes.subarray(offset, Math.min(offset + chunk, bytes.length));
        const r = await fetch('ipc/chunk?offset=' + offset, { method: 'POST', body });
        if (!r.ok) throw new Error('chunk refused: ' + r.status);
        await r.arrayBuffer();
      }
    };
    await Promise.all(Array.from({ length: inflight }, lane));
    return call('payload_end', { total: bytes.length });
  }

  async function timed(run, bytes) {
    const t = now();
    const answer = await run();
    const ms = now() - t;
    return { ms, mb_per_s: bytes / 1e6 / (ms / 1000), answer };
  }

  async function payloadMode(size) {
    await loaded;
    const bytes = makePayload(size);
    const result = { mode: size > 256 * MiB ? 'save' : 'payload', bytes: size, runs: [] };
    if (bare) {
      const configs = await call('payload_configs');
      for (const [chunkKiB, inflight] of configs) {
        const run = await timed(() => barePipeline(bytes, chunkKiB * 1024, inflight), size);
        result.runs.push({ chunk_kib: chunkKiB, inflight, ...run });
      }
    } else if (size > 256 * MiB) {
      result.runs = await productSaves(bytes);
    } else {
      for (let i = 0; i < 3; i++) {
        const run = await timed(() => product.invoke('bench_sink', bytes), size);
        result.runs.push(run);
      }
      result.during_upload = await callDuringUpload();
    }
    return result;
  }

  // A large file goes as a real app writes one: in pieces, a few writes in flight, which land in order.
  async function writeInPieces(rid, bytes) {
    const running = [];
    for (let at = 0; at < bytes.length; at += savePiece) {
      const piece = bytes.subarray(at, Math.min(at + savePiece, bytes.length));
      running.push(product.invoke('plugin:fs|write', piece, { args: { rid } }));
      if (running.length >= writesInFlight) await running.shift();
    }
    await Promise.all(running);
  }
  const savePiece = 16 * MiB;
  const writesInFlight = 4;

  // The page's whole save road: prepare, open the temporary exclusively, write, close, commit.
  // The host then checks what landed at the destination.
  async function productSaves(bytes) {
    const { dir } = await call('files', { size: 0 });
    const runs = [];
    // Three saves, as many as the bare side has pipelines: each side keeps its best.
    for (let i = 0; i < 3; i++) {
      const paths = { destinationPath: dir + '/saved.pdf', temporaryPath: dir + '/.saved.pdf.parchmint-bench-' + i + '.tmp' };
      const t = now();
      await product.invoke('prepare_pdf_save_transaction', paths);
      const rid = await product.invoke('plugin:fs|open', { path: paths.temporaryPath, options: { write: true, createNew: true } });
      await writeInPieces(rid, bytes);
      const written = now();
      await product.invoke('plugin:resources|close', { rid });
      await product.invoke('commit_pdf_save_transaction', paths);
      const ms = now() - t;
      const answer = await call('check_file', { path: paths.destinationPath });
      runs.push({ ms, mb_per_s: bytes.length / 1e6 / (ms / 1000), written_ms: written - t, answer });
    }
    return runs;
  }

  // Every word of a download, as makePayload wrote it.
  function intact(u8) {
    if (!(u8 instanceof Uint8Array) || u8.length % 4 || u8.byteOffset % 4) return false;
    const words = new Uint32Array(u8.buffer, u8.byteOffset, u8.length >> 2);
    for (let k = 0; k < words.length; k++) if (words[k] !== Math.imul(k, 2654435761) >>> 0) return false;
    return true;
  }

  // Time to the bytes in hand, then (apart) the time to check every word: where the bytes land
  // in memory the page has not touched yet, the check pays for that too.
  async function timedBytes(name, fetchBytes, size) {
    const t = now();
    let got;
    try {
      got = await fetchBytes();
    } catch (e) {
      throw new Error(name + ': ' + e);
    }
    const ms = now() - t;
    const received = got && got.length !== undefined ? got.length : -1;
    const c = now();
    const ok = received === size && intact(got);
    return { mechanism: name, ms, check_ms: now() - c, mb_per_s: size / 1e6 / (ms / 1000), answer: { ok, received } };
  }

  const dlPost = (url) => fetch(url, { method: 'POST', cache: 'no-store' });

  async function fetchWhole(kind) {
    const r = await dlPost('ipc/dl/' + kind);
    return new Uint8Array(await r.arrayBuffer());
  }

  // Ranges of the download, several in flight, each put at its place in one destination.
  async function fetchRanges(kind, size, chunk, inflight) {
    const out = new Uint8Array(size);
    let next = 0;
    const lane = async () => {
      for (;;) {
        const offset = next;
        if (offset >= size) return;
        next += chunk;
        const length = Math.min(chunk, size - offset);
        const r = await dlPost('ipc/dl/' + kind + '?offset=' + offset + '&length=' + length);
        out.set(new Uint8Array(await r.arrayBuffer()), offset);
      }
    };
    await Promise.all(Array.from({ length: inflight }, lane));
    return out;
  }

  const describe = (v) => {
    const tag = Object.prototype.toString.call(v);
    if (typeof v === 'string') return tag + ' length ' + v.length;
    if (v && typeof v === 'object') return tag + ' byteLength ' + v.byteLength + ' keys ' + Object.keys(v).length;
    return tag;
  };

  // The bytes of a script message's reply, as far as they arrive as bytes at all.
  function replyBytes(value, as) {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (value instanceof Uint8Array) return value;
    if (as !== 'base64' || typeof value !== 'string') return null;
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(value);
    const text = atob(value);
    const out = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
    return out;
  }
  const viaReply = async (as, size) =>
    replyBytes(await bare.postMessage(JSON.stringify({ cmd: 'dl_reply', args: { as, size } })), as);

  // Bare only: the web process extension hands the page an ArrayBuffer over memory the host
  // shares with it, through this callback, before the host answers the message.
  async function viaExtension() {
    let got = null;
    window.__bareTakeBytes = (buffer) => (got = buffer);
    await bare.postMessage(JSON.stringify({ cmd: 'dl_shared', args: {} }));
    delete window.__bareTakeBytes;
    if (!got) throw new Error('no web process extension');
    return new Uint8Array(got);
  }

  async function downloadMode() {
    await loaded;
    const size = 256 * MiB;
    const result = { mode: 'download', bytes: size, runs: [] };
    // Each mechanism three times over: how fast fresh memory fills on a virtual machine depends on
    // how long ago the host took it back, which the first run of a program cannot choose.
    const once = async (name, fetchBytes) => {
      for (let i = 0; i < 3; i++) result.runs.push(await timedBytes(name, fetchBytes, size));
    };
    if (bare) {
      await call('dl_prepare', { size });
      const wanted = await call('download_mechanisms');
      const ranges = { 'ranges 4 MiB x 4': [4, 4], 'ranges 64 MiB x 2': [64, 2] };
      result.replies = {};
      for (const name of wanted) {
        if (name.startsWith('scheme ')) await once(name, () => fetchWhole(name.slice(7)));
        else if (ranges[name]) await once(name, () => fetchRanges('bytes', size, ranges[name][0] * MiB, ranges[name][1]));
        else if (name === 'shared memory') await once(name, viaExtension);
        else if (name.startsWith('reply ')) {
          const as = name.slice(6);
          const probe = await bare.postMessage(JSON.stringify({ cmd: 'dl_reply', args: { as, size: 65536 } }));
          const bytes = replyBytes(probe, as);
          result.replies[as] = { arrives_as: describe(probe), bytes: !!bytes && bytes.length === 65536 && intact(bytes) };
          if (result.replies[as].bytes) await once(name, () => viaReply(as, size));
        }
      }
      result.from_base64 = typeof Uint8Array.fromBase64 === 'function';
      result.reads = await call('dl_stats');
    } else {
      const { file } = await call('files', { size });
      // First, as the bare side's fastest runs first: later 256 MiB buffers find the page's
      // memory already spent on the earlier ones.
      try {
        await once('read_file', () => product.invoke('plugin:fs|read_file', { path: file }));
      } catch (e) {
        result.read_file_error = String(e);
      }
      await once('bytes answer, scheme route', () => product.invoke('bench_source', new Uint8Array(4)));
      await once('bytes answer, message route', () => product.invoke('bench_source', {}));
    }
    return result;
  }

  // A harmless call sent once a 512 MiB upload is under way: the loop keeps answering it.
  async function callDuringUpload() {
    const big = makePayload(512 * MiB);
    const start = now();
    const upload = product.invoke('bench_sink', big).then(() => now() - start);
    await sleep(100);
    const sent = now();
    await product.invoke('plugin:app|version', {});
    const answered = now();
    const uploadMs = await upload;
    return { upload_ms: uploadMs, call_ms: answered - sent, answered_at_ms: answered - start, before_upload_ended: answered - start < uploadMs };
  }

  async function assetsMode() {
    await loaded;
    const list = await (await fetch('bench-assets.json', { cache: 'no-store' })).json();
    let next = 0;
    let total = 0;
    let wrong = 0;
    const lane = async () => {
      while (next < list.length) {
        const item = list[next++];
        const r = await fetch(item.path, { cache: 'no-store' });
        const body = await r.arrayBuffer();
        if (!r.ok || body.byteLength !== item.size) wrong++;
        total += body.byteLength;
      }
    };
    const t = now();
    await Promise.all(Array.from({ length: 8 }, lane));
    const ms = now() - t;
    return { mode: 'assets', files: list.length, bytes: total, wrong, ms, mb_per_s: total / 1e6 / (ms / 1000) };
  }

  (async () => {
    let result;
    try {
      const mode = await call('mode');
      if (mode === 'probe') {
        const t = now();
        await bare.postMessage(new ArrayBuffer(1 << 20));
        const t2 = now();
        await bare.postMessage(new Uint8Array(1 << 16));
        result = { probe_ab_ms: t2 - t, probe_u8_ms: now() - t2 };
      } else if (mode === 'payload') result = await payloadMode(256 * MiB);
      else if (mode === 'save') result = await payloadMode(512 * MiB);
      else if (mode === 'download') result = await downloadMode();
      else if (mode === 'assets') result = await assetsMode();
      else result = await startMode();
    } catch (e) {
      result = { error: String(e) + (e && e.stack ? ' at ' + e.stack : '') };
      show(result.error);
    }
    await call('report', result);
    await call('quit');
  })();
})();
