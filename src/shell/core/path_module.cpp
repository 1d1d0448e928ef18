/*
 * Registers the "path" plugin's commands, all of which answer at once from their arguments.
 * resolve_directory maps a script name or key to a directory through resolve_base_directory, using
 * the module's directories and the app identifier from the runtime's configuration. The other
 * commands wrap text helpers from paths/path_text. When no directories were given at construction,
 * start gathers them, so resolve_directory depends on start having run.
 */
#include "core/path_module.h"

#include <filesystem>

#include "app/runtime.h"
#include "ascii/ascii_case.h"
#include "context/application_context.h"
#include "context/directories/base_directory_keys.h"
#include "core/command_adapter.h"
#include "paths/path_text.h"

namespace shell::core {

namespace {

using Json = nlohmann::json;

// The page's script names directories as "AppData", "Executable", ..., in any case; a key
// ("appdata", "exe") names its directory too.
std::string directory_key(std::string_view name) {
  // Both the key and the script name are matched case-insensitively, so "AppData" and "APPDATA"
  // both give "appdata". An unmatched name is answered lowercased, and resolve_base_directory then
  // rejects it as unknown.
  std::string lower = ascii::lower(name);
  for (const auto& row : context::base_directory_keys) {
    if (lower == row.key || lower == ascii::lower(row.script_name)) return std::string(row.key);
  }
  return lower;
}

// Wraps a helper that takes one text: it reads the required "path" argument and answers the
// helper's result as JSON, a string or a boolean.
template <typename Transform>
ImmediateCommand on_path(Transform transform) {
  return [transform](const Json& args, const app::CallContext&) -> ipc::Answer {
    auto path = text_argument(args, "path");
    if (!path) return refused(path);
    return Json(transform(*path));
  };
}

class PathModule final : public app::Plugin {
 public:
  explicit PathModule(std::optional<UserDirectories> directories) : Plugin("path"), directories_(std::move(directories)) {
    // Captures this so that directories_ is read at call time, which sees the value start filled
    // in; the dereference needs start to have run or directories to have been given.
    add_command("resolve_directory", immediate([this](const Json& args, const app::CallContext& call) -> ipc::Answer {
      auto key = text_argument(args, "directory");
      if (!key) return refused(key);
      auto below = optional_text_argument(args, "path");
      if (!below) return refused(below);
      auto dir = resolve_base_directory(directory_key(*key), *directories_, call.runtime.context().config.identifier);
      if (!dir) return std::unexpected(Json(dir.error()));
      // An absent, null or empty path answers the directory alone; otherwise the directory and the
      // path are passed to join_paths in that order.
      if (!*below || (*below)->empty()) return *dir;
      std::vector<std::string> parts{*dir, **below};
      return join_paths(parts);
    }));
    add_command("resolve", immediate([](const Json& args, const app::CallContext&) -> ipc::Answer {
      auto paths = texts_argument(args, "paths");
      if (!paths) return refused(paths);
      std::error_code error;
      auto cwd = std::filesystem::current_path(error);
      // If the working directory cannot be read, relative parts resolve from "/" instead of
      // failing the command.
      return resolve_paths(*paths, error ? "/" : cwd.string());
    }));
    add_command("join", immediate([](const Json& args, const app::CallContext&) -> ipc::Answer {
      auto paths = texts_argument(args, "paths");
      if (!paths) return refused(paths);
      return join_paths(*paths);
    }));
    add_command("normalize", immediate(on_path([](const std::string& path) { return normalize_path(path); })));
    add_command("dirname", immediate(on_path([](const std::string& path) { return path_dirname(path); })));
    add_command("extname", immediate(on_path([](const std::string& path) { return path_extname(path); })));
    add_command("is_absolute", immediate(on_path([](const std::string& path) { return is_absolute_path(path); })));
    add_command("basename", immediate([](const Json& args, const app::CallContext&) -> ipc::Answer {
      auto path = text_argument(args, "path");
      if (!path) return refused(path);
      auto ext = optional_text_argument(args, "ext");
      if (!ext) return refused(ext);
      // A missing ext is passed to path_basename as "".
      return path_basename(*path, ext->value_or(""));
    }));
  }

  std::expected<void, std::string> start(app::Runtime&) override {
    // Gathers directories only when none were injected, so directories given by tests are kept.
    if (!directories_) directories_ = current_user_directories();
    return {};
  }

 private:
  std::optional<UserDirectories> directories_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_path_module(std::optional<UserDirectories> directories) {
  return std::make_unique<PathModule>(std::move(directories));
}

}  // namespace shell::core
