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

  async function payloadMode() {
    await loaded;
    const size = 256 * MiB;
    const bytes = makePayload(size);
    const result = { mode: 'payload', bytes: size, runs: [] };
    if (bare) {
      const configs = await call('payload_configs');
      for (const [chunkKiB, inflight] of configs) {
        const run = await timed(() => barePipeline(bytes, chunkKiB * 1024, inflight), size);
        result.runs.push({ chunk_kib: chunkKiB, inflight, ...run });
      }
    } else {
      for (let i = 0; i < 3; i++) {
        const run = await timed(() => product.invoke('bench_sink', bytes), size);
        result.runs.push(run);
      }
      result.during_upload = await callDuringUpload();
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
      } else if (mode === 'payload') result = await payloadMode();
      else if (mode === 'assets') result = await assetsMode();
      else result = await startMode();
    } catch (e) {
      result = { error: String(e && e.stack ? e.stack : e) };
      show(result.error);
    }
    await call('report', result);
    await call('quit');
  })();
})();
