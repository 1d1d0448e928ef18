/*
 * Works out the user's standard directories and maps a directory key to one of them.
 * base_directories_from fills the XDG-style entries from an injected environment lookup.
 * current_user_directories adds the real environment, GLib's special user directories and the
 * running program's folder. resolve_base_directory then picks a path from that struct for a key,
 * or builds one from it. Stored paths pass through clean, so they carry no trailing slash except
 * the root itself.
 */
#include "core/base_directories.h"

#include <cstdlib>
#include <filesystem>

#include <glib.h>

#include "context/directories/base_directory_keys.h"
#include "paths/path_text.h"

namespace shell::core {

namespace {

// Normalized, without a trailing "/" (the root stays "/").
std::string clean(std::string_view dir) {
  std::string out = normalize_path(dir);
  // A trailing slash is dropped, but a lone "/" is kept so the root does not become an empty
  // string: "/home/u/" becomes "/home/u".
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string xdg(const EnvironmentLookup& env, std::string_view name, const std::string& home, std::string_view below) {
  // A set value is used only when it is absolute. A relative value falls back to home plus below:
  // for example, home "/home/u" and ".cache" give "/home/u/.cache".
  if (auto value = env(name); value && is_absolute_path(*value)) return clean(*value);
  return clean(home + "/" + std::string(below));
}

std::string below(const std::string& dir, std::string_view name) { return dir + "/" + std::string(name); }

std::expected<std::string, std::string> present(const std::optional<std::string>& dir, std::string_view key) {
  // An unset or empty entry becomes an error naming the key, so the page is told the directory is
  // unavailable instead of getting an empty path.
  if (!dir || dir->empty()) return std::unexpected(std::string(text::unavailable_directory) + std::string(key));
  return *dir;
}

std::optional<std::string> special(GUserDirectory which) {
  const char* dir = g_get_user_special_dir(which);
  // A null or empty answer from GLib becomes nullopt.
  if (!dir || !*dir) return std::nullopt;
  return std::string(dir);
}

}  // namespace

UserDirectories base_directories_from(const EnvironmentLookup& env, std::string home) {
  UserDirectories dirs;
  dirs.home = clean(home);
  dirs.data = xdg(env, "XDG_DATA_HOME", dirs.home, ".local/share");
  dirs.config = xdg(env, "XDG_CONFIG_HOME", dirs.home, ".config");
  dirs.cache = xdg(env, "XDG_CACHE_HOME", dirs.home, ".cache");
  dirs.state = xdg(env, "XDG_STATE_HOME", dirs.home, ".local/state");
  dirs.bin = xdg(env, "XDG_BIN_HOME", dirs.home, ".local/bin");
  auto tmp = env("TMPDIR");
  // TMPDIR falls back to "/tmp". runtime, by contrast, is left without a value when
  // XDG_RUNTIME_DIR is missing or relative.
  dirs.temp = tmp && is_absolute_path(*tmp) ? clean(*tmp) : "/tmp";
  if (auto runtime = env("XDG_RUNTIME_DIR"); runtime && is_absolute_path(*runtime)) dirs.runtime = clean(*runtime);
  return dirs;
}

UserDirectories current_user_directories() {
  auto env = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset, so xdg uses its default for it.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
  UserDirectories dirs = base_directories_from(env, g_get_home_dir());
  dirs.audio = special(G_USER_DIRECTORY_MUSIC);
  dirs.desktop = special(G_USER_DIRECTORY_DESKTOP);
  dirs.document = special(G_USER_DIRECTORY_DOCUMENTS);
  dirs.download = special(G_USER_DIRECTORY_DOWNLOAD);
  dirs.picture = special(G_USER_DIRECTORY_PICTURES);
  dirs.publicshare = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  dirs.templates = special(G_USER_DIRECTORY_TEMPLATES);
  dirs.video = special(G_USER_DIRECTORY_VIDEOS);
  std::error_code error;
  // The resource directory is the folder of the executable that this symlink names. If reading the
  // link fails, resource stays empty and resolving "resource" reports it unavailable.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) dirs.resource = clean(exe.parent_path().string());
  return dirs;
}

std::expected<std::string, std::string> resolve_base_directory(std::string_view key, const UserDirectories& dirs,
                                                               std::string_view identifier) {
  // Unknown keys fail here, before the switch, with the unknown_directory sentence.
  const auto directory = context::base_directory_of_key(key);
  if (!directory) return std::unexpected(std::string(text::unknown_directory) + std::string(key));
  using enum context::BaseDirectory;
  switch (*directory) {
    case app_data:
    // App-specific keys append the identifier: data "/home/u/.local/share" with identifier
    // "org.ex" gives "/home/u/.local/share/org.ex". app_log adds "/logs" below that.
    case app_local_data: return below(dirs.data, identifier);
    case app_config: return below(dirs.config, identifier);
    case app_cache: return below(dirs.cache, identifier);
    case app_log: return below(below(dirs.data, identifier), "logs");
    case home: return dirs.home;
    case data:
    case local_data: return dirs.data;
    case config: return dirs.config;
    case cache: return dirs.cache;
    case log: return dirs.state;
    case executable: return dirs.bin;
    case font: return below(dirs.data, "fonts");
    case temp: return dirs.temp;
    // These entries may be absent, so they go through present. The resource string is empty when
    // unknown, so it is turned into nullopt first.
    case runtime: return present(dirs.runtime, key);
    case resource: return present(dirs.resource.empty() ? std::nullopt : std::optional(dirs.resource), key);
    case audio: return present(dirs.audio, key);
    case desktop: return present(dirs.desktop, key);
    case document: return present(dirs.document, key);
    case download: return present(dirs.download, key);
    case picture: return present(dirs.picture, key);
    case public_share: return present(dirs.publicshare, key);
    case templates: return present(dirs.templates, key);
    case video: return present(dirs.video, key);
  }
  // Reached when the key maps to an enumerator that no case handles.
  return std::unexpected(std::string(text::unknown_directory) + std::string(key));
}

}  // namespace shell::core
