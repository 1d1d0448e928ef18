/*
 * Turns a chooser request into the options dictionary of the portal's OpenFile or SaveFile call,
 * and the portal's answer back into local paths. Each options call uses one builder and returns
 * the dictionary floating.
 */
#include "plugins/dialog/portal_options.h"

#include "gobject_ptr.h"

namespace shell::dialog {
namespace {

GVariant* filters_variant(const std::vector<FileFilter>& filters) {
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("a(sa(us))"));
  for (const FileFilter& filter : filters) {
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const std::string& pattern : filter.patterns) g_variant_builder_add(&patterns, "(us)", 0u, pattern.c_str());
    g_variant_builder_add(&all, "(sa(us))", filter.name.c_str(), &patterns);
  }
  return g_variant_builder_end(&all);
}

}  // namespace

GVariant* portal_options(const ChooserRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  // A save sends neither flag. An open always sends both, so open_directory is the only action
  // that sends directory as true.
  if (request.action != ChooserAction::save) {
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
    g_variant_builder_add(&options, "{sv}", "directory",
                          g_variant_new_boolean(request.action == ChooserAction::open_directory));
  }
  if (!request.filters.empty()) g_variant_builder_add(&options, "{sv}", "filters", filters_variant(request.filters));
  if (request.folder) {
    // The folder goes as a NUL-terminated bytestring, not a string, so the path's bytes are sent
    // unchanged.
    g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder->c_str()));
  }
  if (request.name) g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.name->c_str()));
  return g_variant_builder_end(&options);
}

std::optional<std::vector<std::string>> portal_picked_paths(GVariant* results) {
  std::vector<std::string> paths;
  const char** uris = nullptr;
  // An answer without a "uris" key yields no pick.
  if (!g_variant_lookup(results, "uris", "^a&s", &uris)) return std::nullopt;
  for (const char** uri = uris; *uri; ++uri) {
    // Only local files can join the scope; anything else the portal offers is left out.
    if (GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr)); path) paths.emplace_back(path.get());
  }
  // The strings borrow from `results`, so only the array that holds them is freed.
  g_free(uris);
  // An answer made only of URIs with no local path therefore reads as no pick, the same as a
  // cancel.
  if (paths.empty()) return std::nullopt;
  return paths;
}

}  // namespace shell::dialog
