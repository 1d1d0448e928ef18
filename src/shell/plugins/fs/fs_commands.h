#pragma once
// The fs plugin's commands over a CommandCall, free of GTK so they test on real files without a
// display. Each reads its arguments, checks every path through the runtime scope of the call's
// application handle and answers exactly once. write and write_file answer from the thread
// their disk work runs on, once it is done, through the call's reply channel.
//
// Arguments and answers (options may be absent; each may name `baseDir`, a base-directory
// variable such as "$APPDATA", below which a relative path is taken):
//   exists {path, options} -> boolean
//   mkdir {path, options: {recursive, mode}} -> null
//   open {path, options: {read, write, append, truncate, create, createNew, mode}} -> rid
//   write bytes, beside {rid} -> the number of bytes written, always all of them
//   read_dir {path, options} -> [{name, isDirectory, isFile, isSymlink}]
//   read_file {path, options} -> bytes
//   read_text_file {path, options} -> bytes, checked to be UTF-8 text
//   read_text_file_lines {path, options} -> rid
//   read_text_file_lines_next {rid} -> bytes: 1 when no line follows these, else 0, then each
//     line followed by "\n"
//   write_file bytes, beside {path, options: {create, append, mode}} -> null

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ipc/command_call.h"

namespace shell::fs {

// The directory of a key ("home", "appdata", ...), or the sentence why there is none.
using BaseDirectoryResolver = std::function<std::expected<std::string, std::string>(std::string_view key)>;

// `owner` is the label of the calling web view: handles it opens close when its page ends.
using FsCommand = std::function<void(ipc::CommandCall& call, std::string_view owner)>;

[[nodiscard]] std::map<std::string, FsCommand, std::less<>> fs_commands(BaseDirectoryResolver resolve);

}  // namespace shell::fs
