#pragma once
// Five of the six plugins the host registers, in its order: deep-link, fs, dialog, store, opener
// (the sixth, single-instance, has a folder of its own). Their commands arrive with the issues
// that need them; their start and exit handling are real now.

#include <memory>

#include "app/plugin.h"

namespace shell::plugins {

// Keeps the start link (the one argument of the process when it is a URL of a configured scheme)
// and answers it to "get_current".
[[nodiscard]] std::unique_ptr<app::Plugin> make_deep_link_plugin();
// Owns the runtime scope (empty at start, shared through the application handle) and offers
// the granted file commands, each reaching only what the scope allows.
[[nodiscard]] std::unique_ptr<app::Plugin> make_fs_plugin();
// Native file choosers and message dialogs; picked paths join the runtime scope. Defined with
// the dialogs in plugins/dialog.
[[nodiscard]] std::unique_ptr<app::Plugin> make_dialog_plugin();
// JSON key-value stores below the data directory, as resources of the page; written on save, after
// the autosave pause and when the application exits.
[[nodiscard]] std::unique_ptr<app::Plugin> make_store_plugin();
// Opens granted URLs and paths with the desktop's default application and reveals items in the
// file manager; with interception on, adds the link-click script to every page.
[[nodiscard]] std::unique_ptr<app::Plugin> make_opener_plugin(bool intercept_link_clicks);

}  // namespace shell::plugins
