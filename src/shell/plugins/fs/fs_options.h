#pragma once
// The options object of the fs commands, read strictly: a wrong kind is refused, never guessed.
// Absent and null members take their defaults.

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shell::fs {

template <typename T>
using Parsed = std::expected<T, std::string>;

struct OpenOptions {
  bool read = false;
  bool write = false;
  bool append = false;
  bool truncate = false;
  bool create = false;
  bool create_new = false;
  mode_t mode = 0666;  // for a file that gets created; the umask still applies
};

struct MkdirOptions {
  bool recursive = false;
  mode_t mode = 0777;
};

struct WriteFileOptions {
  bool create = true;
  bool append = false;
  mode_t mode = 0666;
};

// The variable of `baseDir` ("$HOME", "$APPDATA", ...) as its directory key ("home", "appdata");
// none when absent. Which keys exist is the base-directory resolver's to say.
[[nodiscard]] Parsed<std::optional<std::string>> base_directory_key(const nlohmann::json& options);

// When none of read, write and append is asked for, the file opens for reading. append implies
// write; createNew overrides create and truncate.
[[nodiscard]] Parsed<OpenOptions> open_options(const nlohmann::json& options);
[[nodiscard]] Parsed<MkdirOptions> mkdir_options(const nlohmann::json& options);
[[nodiscard]] Parsed<WriteFileOptions> write_file_options(const nlohmann::json& options);

}  // namespace shell::fs
