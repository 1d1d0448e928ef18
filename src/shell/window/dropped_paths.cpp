/*
 * Turns the URIs of a drop into local paths marked as file or folder, adds them to a runtime scope
 * and builds the payload of the drop event.
 */
#include "window/dropped_paths.h"

#include <sys/stat.h>

#include <string_view>

#include "fs_scope/picked_paths.h"
#include "gobject_ptr.h"

namespace shell::window {

std::vector<DroppedPath> dropped_paths(const std::vector<std::string>& uris) {
  std::vector<DroppedPath> paths;
  for (const std::string& uri : uris) {
    char* host = nullptr;
    GCharPtr path(g_filename_from_uri(uri.c_str(), &host, nullptr));
    GCharPtr host_owner(host);
    if (!path || (host && *host && std::string_view(host) != "localhost")) continue;
    struct stat info {};
    // A path that fails stat, such as a file gone since the drop, still counts as a file; stat
    // follows links, so a link to a folder counts as a folder.
    bool directory = ::stat(path.get(), &info) == 0 && S_ISDIR(info.st_mode);
    paths.push_back(DroppedPath{path.get(), directory});
  }
  return paths;
}

void allow_dropped_paths(fs::RuntimeScope& scope, const std::vector<DroppedPath>& paths) {
  for (const DroppedPath& dropped : paths) {
    // A path the scope cannot name (not absolute) simply stays out of reach.
    if (dropped.directory) {
      (void)fs::allow_picked_directory(scope, dropped.path);
    } else {
      (void)fs::allow_picked_file(scope, dropped.path);
    }
  }
}

nlohmann::json drop_event_payload(const std::vector<DroppedPath>& paths) {
  nlohmann::json names = nlohmann::json::array();
  for (const DroppedPath& dropped : paths) {
    if (g_utf8_validate(dropped.path.data(), static_cast<gssize>(dropped.path.size()), nullptr)) {
      names.push_back(dropped.path);
    }
  }
  return {{"paths", std::move(names)}};
}

}  // namespace shell::window
