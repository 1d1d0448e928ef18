#pragma once
// Which URLs and paths the opener may hand to the desktop: the scope entries of the call decide,
// "url" entries for URLs and "path" entries for paths. No entry names a program, so a call that
// asks for one is refused. Free of GTK. Its sentences are every sentence the opener answers with.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::opener {

namespace text {
inline constexpr std::string_view url_not_allowed = "Not allowed to open url ";
inline constexpr std::string_view path_not_allowed = "Not allowed to open path ";
inline constexpr std::string_view not_opened = "Unable to open with the desktop's default application: ";
inline constexpr std::string_view reveal_missing = "Unable to reveal a path that does not exist: ";
inline constexpr std::string_view reveal_not_absolute = "Unable to reveal a path that is not absolute: ";
}  // namespace text

// The scope entries of one call: its command scope and its plugin's scope, allow and deny each.
struct CallScopes {
  const std::vector<nlohmann::json>& command_allow;
  const std::vector<nlohmann::json>& command_deny;
  const std::vector<nlohmann::json>& plugin_allow;
  const std::vector<nlohmann::json>& plugin_deny;
};

// The directory a base-directory key ("home", "appdata", ...) stands for; none when it has none.
using DirectoryOf = std::function<std::optional<std::string>(std::string_view key)>;

// The URL as sent when, as a whole, it matches an allowed "url" pattern and no denied one. A URL
// holding a control character (C0, DEL or C1) is refused whatever the patterns say: the launch
// would cut it at a NUL, and a line break or escape would reach the handler inside its argument.
[[nodiscard]] std::expected<std::string, std::string> allowed_url(std::string_view url,
                                                                  const std::optional<std::string>& program,
                                                                  const CallScopes& scopes);

// The path resolved (symbolic links and ".." followed) when it lies within an allowed "path"
// pattern and no denied one, a leading variable of each pattern ("$HOME/**") turned into its
// resolved directory. A relative path or one with a NUL byte names nothing and is refused.
[[nodiscard]] std::expected<std::string, std::string> allowed_path(std::string_view path,
                                                                   const std::optional<std::string>& program,
                                                                   const CallScopes& scopes,
                                                                   const DirectoryOf& directory_of);

// The item to show in the file manager: its directory resolved, its own name not followed (a
// dangling link is an item too). Refused when the path is relative, since nothing says what it
// is relative to, and when no item of that name exists.
[[nodiscard]] std::expected<std::string, std::string> revealed_item(std::string_view path);

}  // namespace shell::opener
