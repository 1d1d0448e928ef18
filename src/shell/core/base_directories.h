#pragma once
// The directories the base-directory variables ("$APPDATA", "$HOME", ...) stand for, under their
// directory keys ("appdata", "home", ...) from context/directories. Gathering reads the
// environment once; resolving is pure, so it tests with any environment.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell::core {

// Absolute directories of the user's session; an absent one has no value on this system.
struct UserDirectories {
  std::string home;
  std::string data;     // XDG_DATA_HOME, else ~/.local/share
  std::string config;   // XDG_CONFIG_HOME, else ~/.config
  std::string cache;    // XDG_CACHE_HOME, else ~/.cache
  std::string state;    // XDG_STATE_HOME, else ~/.local/state
  std::string bin;      // XDG_BIN_HOME, else ~/.local/bin
  std::string temp;     // TMPDIR, else /tmp
  std::optional<std::string> runtime;  // XDG_RUNTIME_DIR
  std::optional<std::string> audio, desktop, document, download, picture, publicshare, templates, video;
  std::string resource;  // the directory of the running program
};

// Reads a variable; nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The basedir part: XDG variables that are unset, empty or relative fall back to their defaults
// below `home`, as the XDG rules say. The user directories and the resource directory stay empty.
[[nodiscard]] UserDirectories base_directories_from(const EnvironmentLookup& env, std::string home);

// This process's directories: the environment, the user-dirs configuration and /proc/self/exe.
[[nodiscard]] UserDirectories current_user_directories();

namespace text {
inline constexpr std::string_view unknown_directory = "unknown base directory: ";
inline constexpr std::string_view unavailable_directory = "base directory is not available on this system: ";
}  // namespace text

// The directory for a key: "appdata", "appconfig", "appcache" and "applocaldata" are the data,
// config, cache and data directories followed by `identifier`, "applog" is "applocaldata"
// followed by "logs"; "localdata" is the data directory, "log" the state directory, "exe" the
// user's executables directory, "font" the fonts folder of the data directory.
[[nodiscard]] std::expected<std::string, std::string> resolve_base_directory(std::string_view key,
                                                                             const UserDirectories& dirs,
                                                                             std::string_view identifier);

}  // namespace shell::core
