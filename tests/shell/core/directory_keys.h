#pragma once
// The base-directory table of directory_keys.json, written out once for every layer that names a
// directory: the key, its variable, the page scripts' names, and its directory in a fixed session.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/base_directories.h"

namespace directory_keys_test {

inline const nlohmann::json& table() {
  static const nlohmann::json parsed = [] {
    std::ifstream in(DIRECTORY_KEYS_JSON);
    return nlohmann::json::parse(in);
  }();
  return parsed;
}

inline const nlohmann::json& rows() { return table()["directories"]; }

inline std::string identifier() { return table()["session"]["identifier"]; }

// The session the table's directories belong to: nothing of XDG set but the runtime directory,
// and every user directory present.
inline shell::core::UserDirectories session_directories() {
  const nlohmann::json& s = table()["session"];
  const std::string runtime = s["runtime"];
  auto dirs = shell::core::base_directories_from(
      [runtime](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_RUNTIME_DIR") return runtime;
        return std::nullopt;
      },
      s["home"]);
  dirs.resource = s["resource"];
  dirs.audio = s["audio"];
  dirs.desktop = s["desktop"];
  dirs.document = s["document"];
  dirs.download = s["download"];
  dirs.picture = s["picture"];
  dirs.publicshare = s["public"];
  dirs.templates = s["template"];
  dirs.video = s["video"];
  return dirs;
}

}  // namespace directory_keys_test
