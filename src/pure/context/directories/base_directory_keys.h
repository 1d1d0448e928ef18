#pragma once
// The base-directory variables that open a path pattern ("$APPDATA", "$HOME", ...), their
// directory keys and the names the page's scripts give them: the one table the file-system
// catalogue, the path module, the fs and opener plugins and the page scripts all read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace context {

enum class BaseDirectory : std::uint8_t {
  app_cache, app_config, app_data, app_local_data, app_log, audio, cache, config, data, desktop, document,
  download, executable, font, home, local_data, log, picture, public_share, resource, runtime, temp, templates,
  video,
};

struct BaseDirectoryKey {
  BaseDirectory directory;
  std::string_view key;          // the variable without "$", in lower case
  std::string_view variable;
  std::string_view script_name;  // BaseDirectory.<name> in the fs script, "<name>Dir" in the path script
  bool has_path_getter;          // the path script offers "<name>Dir" (the log directory has none)
};

// In identifier order, one row per enumerator, in the enumerators' order.
inline constexpr std::array<BaseDirectoryKey, 24> base_directory_keys{{
    {BaseDirectory::app_cache, "appcache", "$APPCACHE", "AppCache", true},
    {BaseDirectory::app_config, "appconfig", "$APPCONFIG", "AppConfig", true},
    {BaseDirectory::app_data, "appdata", "$APPDATA", "AppData", true},
    {BaseDirectory::app_local_data, "applocaldata", "$APPLOCALDATA", "AppLocalData", true},
    {BaseDirectory::app_log, "applog", "$APPLOG", "AppLog", true},
    {BaseDirectory::audio, "audio", "$AUDIO", "Audio", true},
    {BaseDirectory::cache, "cache", "$CACHE", "Cache", true},
    {BaseDirectory::config, "config", "$CONFIG", "Config", true},
    {BaseDirectory::data, "data", "$DATA", "Data", true},
    {BaseDirectory::desktop, "desktop", "$DESKTOP", "Desktop", true},
    {BaseDirectory::document, "document", "$DOCUMENT", "Document", true},
    {BaseDirectory::download, "download", "$DOWNLOAD", "Download", true},
    {BaseDirectory::executable, "exe", "$EXE", "Executable", true},
    {BaseDirectory::font, "font", "$FONT", "Font", true},
    {BaseDirectory::home, "home", "$HOME", "Home", true},
    {BaseDirectory::local_data, "localdata", "$LOCALDATA", "LocalData", true},
    {BaseDirectory::log, "log", "$LOG", "Log", false},
    {BaseDirectory::picture, "picture", "$PICTURE", "Picture", true},
    {BaseDirectory::public_share, "public", "$PUBLIC", "Public", true},
    {BaseDirectory::resource, "resource", "$RESOURCE", "Resource", true},
    {BaseDirectory::runtime, "runtime", "$RUNTIME", "Runtime", true},
    {BaseDirectory::temp, "temp", "$TEMP", "Temp", true},
    {BaseDirectory::templates, "template", "$TEMPLATE", "Template", true},
    {BaseDirectory::video, "video", "$VIDEO", "Video", true},
}};

[[nodiscard]] constexpr const BaseDirectoryKey& base_directory_key(BaseDirectory directory) {
  return base_directory_keys[static_cast<std::size_t>(directory)];
}

[[nodiscard]] constexpr std::optional<BaseDirectory> base_directory_of_key(std::string_view key) {
  for (const auto& row : base_directory_keys) {
    if (row.key == key) return row.directory;
  }
  return std::nullopt;
}

namespace base_directory_checks {
constexpr bool rows_follow_the_enumerators() {
  for (std::size_t i = 0; i < base_directory_keys.size(); ++i) {
    if (static_cast<std::size_t>(base_directory_keys[i].directory) != i) return false;
  }
  return true;
}
constexpr bool variables_spell_their_keys() {
  for (const auto& row : base_directory_keys) {
    if (row.variable.size() != row.key.size() + 1 || row.variable[0] != '$') return false;
    for (std::size_t i = 0; i < row.key.size(); ++i) {
      if (row.variable[i + 1] != row.key[i] - 'a' + 'A') return false;
    }
  }
  return true;
}
static_assert(rows_follow_the_enumerators());
static_assert(variables_spell_their_keys());
}  // namespace base_directory_checks

}  // namespace context
