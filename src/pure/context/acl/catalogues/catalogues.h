/*
 * Declares the built-in catalogue builders. Each returns its Manifest by value, so every call
 * builds a fresh record that the caller owns.
 */
#pragma once
// One function per built-in catalogue; build_manifest_map() stores each under its key.

#include "context/acl/records.h"

namespace context::acl::catalogues {

// Has no command permissions of its own; its default set names the default sets of the nine core
// modules declared below.
[[nodiscard]] Manifest core_manifest();
[[nodiscard]] Manifest core_app_manifest();
[[nodiscard]] Manifest core_event_manifest();
[[nodiscard]] Manifest core_image_manifest();
[[nodiscard]] Manifest core_menu_manifest();
[[nodiscard]] Manifest core_path_manifest();
[[nodiscard]] Manifest core_resources_manifest();
[[nodiscard]] Manifest core_tray_manifest();
[[nodiscard]] Manifest core_webview_manifest();
[[nodiscard]] Manifest core_window_manifest();
[[nodiscard]] Manifest deep_link_manifest();
[[nodiscard]] Manifest dialog_manifest();
[[nodiscard]] Manifest fs_manifest();
[[nodiscard]] Manifest log_manifest();
[[nodiscard]] Manifest opener_manifest();
[[nodiscard]] Manifest store_manifest();

}  // namespace context::acl::catalogues
