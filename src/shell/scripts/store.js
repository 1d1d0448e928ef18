// The store plugin's script API: JSON key-value stores kept by the host.
(function () {
  "use strict";
  const api = window.__PARCHMINT__;
  if (!api || api.store) return;
  const invoke = api.core.invoke;
  class Store {
    constructor(rid) {
      this.rid = rid;
    }
    async get(key) {
      const [value, exists] = await invoke("plugin:store|get", { rid: this.rid, key });
      return exists ? value : undefined;
    }
    set(key, value) {
      return invoke("plugin:store|set", { rid: this.rid, key, value });
    }
    has(key) {
      return invoke("plugin:store|has", { rid: this.rid, key });
    }
    delete(key) {
      return invoke("plugin:store|delete", { rid: this.rid, key });
    }
    clear() {
      return invoke("plugin:store|clear", { rid: this.rid });
    }
    reset() {
      return invoke("plugin:store|reset", { rid: this.rid });
    }
    keys() {
      return invoke("plugin:store|keys", { rid: this.rid });
    }
    values() {
      return invoke("plugin:store|values", { rid: this.rid });
    }
    entries() {
      return invoke("plugin:store|entries", { rid: this.rid });
    }
    length() {
      return invoke("plugin:store|length", { rid: this.rid });
    }
    reload() {
      return invoke("plugin:store|reload", { rid: this.rid });
    }
    save() {
      return invoke("plugin:store|save", { rid: this.rid });
    }
    close() {
      return invoke("plugin:resources|close", { rid: this.rid });
    }
  }
  const member = {
    Store,
    load: async (path, options = {}) => new Store(await invoke("plugin:store|load", { path, options })),
    getStore: async (path) => {
      const rid = await invoke("plugin:store|get_store", { path });
      return rid === null ? null : new Store(rid);
    },
  };
  Object.defineProperty(api, "store", { value: Object.freeze(member), enumerable: true, writable: false, configurable: false });
})();
