/*
 * Reads the options object of each fs command into plain option structs and refuses any member of
 * the wrong kind with a sentence from fs_text. member treats a null member like an absent one, so
 * defaults hold in both cases, and each public reader first checks that the options are an object
 * or null. open_options then normalizes its flags in a fixed order before checking how they
 * combine.
 */
#include "plugins/fs/fs_options.h"

#include "plugins/fs/fs_text.h"

namespace shell::fs {
namespace {

using Json = nlohmann::json;

// Null for anything but an object, and for a member that is absent or null.
const Json* member(const Json& options, std::string_view name) {
  if (!options.is_object()) return nullptr;
  auto found = options.find(name);
  return found == options.end() || found->is_null() ? nullptr : &*found;
}

std::expected<void, std::string> object(const Json& options) {
  if (options.is_null() || options.is_object()) return {};
  return std::unexpected(std::string(text::options_not_object));
}

std::expected<void, std::string> read_flag(const Json& options, std::string_view name, bool& flag) {
  const Json* value = member(options, name);
  if (!value) return {};
  if (!value->is_boolean()) return std::unexpected(std::string(name) + std::string(text::not_a_flag));
  flag = value->get<bool>();
  return {};
}

std::expected<void, std::string> read_mode(const Json& options, mode_t& mode) {
  const Json* value = member(options, "mode");
  if (!value) return {};
  // nlohmann stores a non-negative whole number as unsigned and a negative one as signed, so both
  // kinds are checked; a fraction is neither and is refused. 420 (0644) passes, while 512 and -1
  // fail.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= 0777) {
    mode = static_cast<mode_t>(value->get<std::uint64_t>());
    return {};
  }
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0 && value->get<std::int64_t>() <= 0777) {
    mode = static_cast<mode_t>(value->get<std::int64_t>());
    return {};
  }
  return std::unexpected(std::string(text::mode_out_of_range));
}

// Reads every listed flag in turn; the first wrong one answers.
template <typename... Flags>
std::expected<void, std::string> read_flags(const Json& options, Flags&&... flags) {
  std::expected<void, std::string> result;
  ((result = result ? read_flag(options, flags.first, flags.second) : result), ...);
  return result;
}

template <typename T>
std::pair<std::string_view, T&> flag(std::string_view name, T& value) {
  return {name, value};
}

}  // namespace

Parsed<std::optional<std::string>> base_directory_key(const Json& options) {
  if (auto valid = object(options); !valid) return std::unexpected(valid.error());
  const Json* value = member(options, "baseDir");
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return std::unexpected(std::string(text::not_a_variable) + value->dump());
  const auto variable = value->get<std::string>();
  std::string key;
  // Every character after the first must be an uppercase ASCII letter and is lowercased, so
  // "$APPDATA" gives "appdata". The '$' and the empty name are checked after the loop, so "$" and
  // "HOME" are refused there.
  for (std::size_t i = 1; i < variable.size(); ++i) {
    const char c = variable[i];
    if (c < 'A' || c > 'Z') return std::unexpected(std::string(text::not_a_variable) + variable);
    key += static_cast<char>(c - 'A' + 'a');
  }
  if (!variable.starts_with('$') || key.empty()) return std::unexpected(std::string(text::not_a_variable) + variable);
  return std::optional(key);
}

Parsed<OpenOptions> open_options(const Json& options) {
  if (auto valid = object(options); !valid) return std::unexpected(valid.error());
  OpenOptions open;
  if (auto read = read_flags(options, flag("read", open.read), flag("write", open.write), flag("append", open.append),
                             flag("truncate", open.truncate), flag("create", open.create),
                             flag("createNew", open.create_new));
      !read)
    return std::unexpected(read.error());
  if (auto mode = read_mode(options, open.mode); !mode) return std::unexpected(mode.error());
  // The order matters, because append turns on write before the default read is chosen and before
  // truncate and create are checked. {append, truncate} fails on truncate. {createNew} alone
  // defaults to reading and then fails, because createNew needs write.
  if (open.append) open.write = true;
  if (!open.read && !open.write) open.read = true;
  if (open.create_new) open.create = open.truncate = false;
  if (open.truncate && (open.append || !open.write)) return std::unexpected(std::string(text::truncate_needs_write));
  if ((open.create || open.create_new) && !open.write) return std::unexpected(std::string(text::create_needs_write));
  return open;
}

Parsed<MkdirOptions> mkdir_options(const Json& options) {
  if (auto valid = object(options); !valid) return std::unexpected(valid.error());
  MkdirOptions mkdir;
  if (auto read = read_flag(options, "recursive", mkdir.recursive); !read) return std::unexpected(read.error());
  if (auto mode = read_mode(options, mkdir.mode); !mode) return std::unexpected(mode.error());
  return mkdir;
}

Parsed<WriteFileOptions> write_file_options(const Json& options) {
  if (auto valid = object(options); !valid) return std::unexpected(valid.error());
  WriteFileOptions write;
  if (auto read = read_flags(options, flag("create", write.create), flag("append", write.append)); !read)
    return std::unexpected(read.error());
  if (auto mode = read_mode(options, write.mode); !mode) return std::unexpected(mode.error());
  return write;
}

}  // namespace shell::fs
