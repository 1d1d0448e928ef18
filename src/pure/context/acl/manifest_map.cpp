/*
 * Builds the map of built-in permission catalogues. It runs each builder in the table once, in
 * table order, and stores the resulting manifest under that entry's key.
 */
#include "context/acl/manifest_map.h"

#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogues.h"

namespace context::acl {
namespace {

// A manifest key paired with the function that builds its catalogue.
struct Catalogue {
  std::string_view key;
  Manifest (*build)();
};

// In build order: the core, its modules, then the plugins.
constexpr std::array<Catalogue, 16> catalogues_in_build_order{{
    {"core", catalogues::core_manifest},
    {"core:app", catalogues::core_app_manifest},
    {"core:event", catalogues::core_event_manifest},
    {"core:image", catalogues::core_image_manifest},
    {"core:menu", catalogues::core_menu_manifest},
    {"core:path", catalogues::core_path_manifest},
    {"core:resources", catalogues::core_resources_manifest},
    {"core:tray", catalogues::core_tray_manifest},
    {"core:webview", catalogues::core_webview_manifest},
    {"core:window", catalogues::core_window_manifest},
    {"deep-link", catalogues::deep_link_manifest},
    {"dialog", catalogues::dialog_manifest},
    {"fs", catalogues::fs_manifest},
    {"log", catalogues::log_manifest},
    {"opener", catalogues::opener_manifest},
    {"store", catalogues::store_manifest},
}};

}  // namespace

ManifestMap build_manifest_map() {
  ManifestMap map;
  for (const auto& catalogue : catalogues_in_build_order) {
    // The keys are listed in ascending byte order, so the end() hint is always the right position
    // and each insert takes constant time. A key out of order would still be placed correctly,
    // only more slowly.
    map.insert_or_assign(map.end(), std::string(catalogue.key), catalogue.build());
  }
  return map;
}

}  // namespace context::acl
