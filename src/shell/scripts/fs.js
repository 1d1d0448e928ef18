// The fs plugin's script API: whole-file reads and writes, directories, file handles and a line
// reader. Bytes travel as bytes both ways; `baseDir` takes a BaseDirectory value.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.fs) return;
  const invoke = api.core.invoke;
  // Filled in at build time from the host's table of base directories.
  const BaseDirectory = Object.freeze(@BASE_DIRECTORY_VARIABLES@);

  const close = (rid) => invoke("plugin:resources|close", { rid });
  const sendBytes = (name, args, data) => invoke(name, data, { args });

  class FileHandle {
    constructor(rid) {
      this.rid = rid;
    }
    // Writes every byte or fails; answers the number of bytes written.
    write(data) {
      return sendBytes("plugin:fs|write", { rid: this.rid }, data);
    }
    close() {
      return close(this.rid);
    }
  }

  // Text comes as its bytes, which the host checked as UTF-8: no JSON copy of a large text on
  // either side. A byte-order mark stays part of the text.
  const decodeText = (bytes) => new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);

  // Yields the file's lines; the reader closes itself at the end or when the loop is left.
  async function readTextFileLines(path, options = {}) {
    const rid = await invoke("plugin:fs|read_text_file_lines", { path, options });
    let lines = [];
    let index = 0;
    let done = false;
    let closed = false;
    const finish = async () => {
      if (closed) return;
      closed = true;
      await close(rid);
    };
    return {
      [Symbol.asyncIterator]() {
        return this;
      },
      async next() {
        while (index === lines.length && !done) {
          let batch;
          try {
            batch = await invoke("plugin:fs|read_text_file_lines_next", { rid });
          } catch (error) {
            await finish().catch(() => {});
            throw error;
          }
          // The first byte says whether this is the last batch; each line ends with "\n".
          done = batch[0] === 1;
          lines = decodeText(batch.subarray(1)).split("\n");
          lines.pop();
          index = 0;
        }
        if (index < lines.length) return { value: lines[index++], done: false };
        await finish();
        return { value: undefined, done: true };
      },
      async return() {
        await finish();
        return { value: undefined, done: true };
      },
    };
  }

  // A ReadableStream goes chunk by chunk through a handle; anything else as one payload.
  async function writeFile(path, data, options = {}) {
    if (typeof ReadableStream === "function" && data instanceof ReadableStream) {
      const { baseDir, mode, append = false, create = true } = options;
      const file = new FileHandle(
        await invoke("plugin:fs|open", { path, options: { baseDir, mode, write: true, append, truncate: !append, create } }),
      );
      try {
        const reader = data.getReader();
        for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) await file.write(chunk.value);
      } finally {
        await file.close();
      }
      return;
    }
    await sendBytes("plugin:fs|write_file", { path, options }, data);
  }

  const member = {
    BaseDirectory,
    FileHandle,
    open: async (path, options = {}) => new FileHandle(await invoke("plugin:fs|open", { path, options })),
    readFile: (path, options = {}) => invoke("plugin:fs|read_file", { path, options }),
    readTextFile: async (path, options = {}) => decodeText(await invoke("plugin:fs|read_text_file", { path, options })),
    readTextFileLines,
    writeFile,
    readDir: (path, options = {}) => invoke("plugin:fs|read_dir", { path, options }),
    exists: (path, options = {}) => invoke("plugin:fs|exists", { path, options }),
    mkdir: (path, options = {}) => invoke("plugin:fs|mkdir", { path, options }),
  };
  Object.defineProperty(api, "fs", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
