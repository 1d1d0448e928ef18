// The shell's global script API, window.__PARCHMINT__. Its presence tells the web application that
// it runs in the desktop host; every member calls the host through the bridge.
(function () {
  "use strict";
  const ipc = window.__PARCHMINT_IPC__;
  if (!ipc || window.__PARCHMINT__) return;
  const invoke = ipc.invoke;
  const labels = ipc.labels;

  class LogicalSize {
    constructor(width, height) {
      this.type = "Logical";
      this.width = width;
      this.height = height;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
  }
  class PhysicalSize {
    constructor(width, height) {
      this.type = "Physical";
      this.width = width;
      this.height = height;
    }
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
  }
  class LogicalPosition {
    constructor(x, y) {
      this.type = "Logical";
      this.x = x;
      this.y = y;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
  }
  class PhysicalPosition {
    constructor(x, y) {
      this.type = "Physical";
      this.x = x;
      this.y = y;
    }
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
  }

  async function listen(event, handler, options) {
    const target = options && options.target !== undefined ? options.target : null;
    const callback = ipc.transformCallback(handler);
    const eventId = await invoke("plugin:event|listen", { event, target, handler: callback });
    return async () => {
      ipc.unregisterCallback(callback);
      await invoke("plugin:event|unlisten", { event, eventId });
    };
  }
  async function once(event, handler, options) {
    let unlisten = null;
    unlisten = await listen(
      event,
      (delivered) => {
        if (unlisten) unlisten();
        handler(delivered);
      },
      options,
    );
    return unlisten;
  }
  const event = Object.freeze({
    listen,
    once,
    emit: (name, payload) => invoke("plugin:event|emit", { event: name, payload }),
    emitTo: (target, name, payload) => invoke("plugin:event|emit_to", { target, event: name, payload }),
  });

  const app = Object.freeze({
    getName: () => invoke("plugin:app|name"),
    getVersion: () => invoke("plugin:app|version"),
    getIdentifier: () => invoke("plugin:app|identifier"),
    getBundleType: () => invoke("plugin:app|bundle_type"),
    getShellVersion: () => invoke("plugin:app|shell_version"),
  });

  // Filled in at build time from the host's table of base directories.
  const baseDirectories = @PATH_DIRECTORY_NAMES@;
  const pathApi = {
    sep: "/",
    delimiter: ":",
    join: (...paths) => invoke("plugin:path|join", { paths }),
    resolve: (...paths) => invoke("plugin:path|resolve", { paths }),
    normalize: (path) => invoke("plugin:path|normalize", { path }),
    dirname: (path) => invoke("plugin:path|dirname", { path }),
    basename: (path, ext) => invoke("plugin:path|basename", { path, ext }),
    extname: (path) => invoke("plugin:path|extname", { path }),
    isAbsolute: (path) => invoke("plugin:path|is_absolute", { path }),
  };
  for (const directory of baseDirectories) {
    const name = directory.charAt(0).toLowerCase() + directory.slice(1) + "Dir";
    pathApi[name] = () => invoke("plugin:path|resolve_directory", { directory });
  }
  const path = Object.freeze(pathApi);

  // One camel-case method per window command, each naming its window by label.
  const windowCommands = [
    "available_monitors", "current_monitor", "cursor_position", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
    "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
    "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
    "scale_factor", "set_position", "set_size", "theme", "title", "unmaximize", "close", "hide", "show",
    "set_title", "set_focus", "set_min_size", "set_max_size", "set_resizable", "start_dragging",
  ];
  const camel = (name) => name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());
  class Window {
    constructor(label) {
      this.label = label;
    }
    listen(name, handler) {
      return listen(name, handler, { target: this.label });
    }
    once(name, handler) {
      return once(name, handler, { target: this.label });
    }
    emit(name, payload) {
      return event.emit(name, payload);
    }
    emitTo(target, name, payload) {
      return event.emitTo(target, name, payload);
    }
  }
  for (const command of windowCommands) {
    // Arguments go beside the label: setSize(new LogicalSize(900, 700)) sends {label, width, height, ...}.
    Window.prototype[camel(command)] = function (value) {
      const args = { label: this.label };
      if (value !== null && typeof value === "object") Object.assign(args, value);
      else if (value !== undefined) args.value = value;
      return invoke("plugin:window|" + command, args);
    };
  }
  const window_ = Object.freeze({
    Window,
    getCurrentWindow: () => new Window(labels.window),
    getAllWindows: async () => (await invoke("plugin:window|get_all_windows")).map((label) => new Window(label)),
    currentMonitor: () => invoke("plugin:window|current_monitor", { label: labels.window }),
    primaryMonitor: () => invoke("plugin:window|primary_monitor", { label: labels.window }),
    availableMonitors: () => invoke("plugin:window|available_monitors", { label: labels.window }),
    monitorFromPoint: (x, y) => invoke("plugin:window|monitor_from_point", { label: labels.window, x, y }),
    cursorPosition: () => invoke("plugin:window|cursor_position"),
  });

  class Webview {
    constructor(label, windowLabel) {
      this.label = label;
      this.window = new Window(windowLabel);
    }
    position() {
      return invoke("plugin:webview|webview_position", { label: this.label });
    }
    size() {
      return invoke("plugin:webview|webview_size", { label: this.label });
    }
    toggleDevtools() {
      return invoke("plugin:webview|internal_toggle_devtools", { label: this.label });
    }
    listen(name, handler) {
      return listen(name, handler, { target: this.label });
    }
  }
  const webview = Object.freeze({
    Webview,
    getCurrentWebview: () => new Webview(labels.webview, labels.window),
    getAllWebviews: async () =>
      (await invoke("plugin:webview|get_all_webviews")).map((entry) => new Webview(entry.label, entry.windowLabel)),
  });
  class WebviewWindow extends Window {
    position() {
      return invoke("plugin:webview|webview_position", { label: this.label });
    }
    size() {
      return invoke("plugin:webview|webview_size", { label: this.label });
    }
  }
  const webviewWindow = Object.freeze({ WebviewWindow, getCurrentWebviewWindow: () => new WebviewWindow(labels.window) });

  // Images, menus and tray icons: the commands exist in the grant table, the host installs none.
  class Image {
    constructor(rid) {
      this.rid = rid;
    }
    static async new(rgba, width, height) {
      return new Image(await invoke("plugin:image|new", { rgba, width, height }));
    }
    static async fromBytes(bytes) {
      return new Image(await invoke("plugin:image|from_bytes", { bytes }));
    }
    static async fromPath(path) {
      return new Image(await invoke("plugin:image|from_path", { path }));
    }
    rgba() {
      return invoke("plugin:image|rgba", { rid: this.rid });
    }
    size() {
      return invoke("plugin:image|size", { rid: this.rid });
    }
  }
  const image = Object.freeze({ Image });
  const menu = Object.freeze({
    Menu: Object.freeze({ new: (options) => invoke("plugin:menu|new", { kind: "Menu", options }) }),
    defaultMenu: () => invoke("plugin:menu|create_default"),
  });
  const tray = Object.freeze({
    TrayIcon: Object.freeze({
      new: (options) => invoke("plugin:tray|new", { options }),
      getById: (id) => invoke("plugin:tray|get_by_id", { id }),
      removeById: (id) => invoke("plugin:tray|remove_by_id", { id }),
    }),
  });
  const dpi = Object.freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition });
  const core = Object.freeze({
    invoke,
    transformCallback: ipc.transformCallback,
    isShell: () => true,
  });
  // Test helpers of the script API; in the host itself there is nothing to mock.
  const mocks = Object.freeze({ clearMocks: () => {} });

  const api = {};
  for (const [name, value] of Object.entries({
    app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow, window: window_,
  })) {
    Object.defineProperty(api, name, { value, enumerable: true, writable: false, configurable: false });
  }
  Object.defineProperty(window, "__PARCHMINT__", { value: api, enumerable: false, writable: false, configurable: false });
})();
