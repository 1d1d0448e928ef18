// The fs plugin's script API: whole-file reads and writes, directories and file handles.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.fs) return;
  const invoke = api.core.invoke;
  class FileHandle {
    constructor(rid) {
      this.rid = rid;
    }
    write(data) {
      return invoke("plugin:fs|write", { rid: this.rid, data: Array.from(data) });
    }
    close() {
      return invoke("plugin:resources|close", { rid: this.rid });
    }
  }
  const member = {
    FileHandle,
    open: async (path, options = {}) => new FileHandle(await invoke("plugin:fs|open", { path, options })),
    readFile: (path, options = {}) => invoke("plugin:fs|read_file", { path, options }),
    readTextFile: (path, options = {}) => invoke("plugin:fs|read_text_file", { path, options }),
    writeFile: (path, data, options = {}) => invoke("plugin:fs|write_file", { path, data: Array.from(data), options }),
    readDir: (path, options = {}) => invoke("plugin:fs|read_dir", { path, options }),
    exists: (path, options = {}) => invoke("plugin:fs|exists", { path, options }),
    mkdir: (path, options = {}) => invoke("plugin:fs|mkdir", { path, options }),
  };
  Object.defineProperty(api, "fs", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
