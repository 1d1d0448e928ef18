#pragma once
// Writing a file so that it appears whole or not at all, and stays after a power loss: the bytes
// go into ".NAME.tmp" beside it, are flushed, and one rename puts them in place; the folder is
// flushed last so the rename lasts too. Free of GTK.

#include <expected>
#include <string_view>

namespace shell::core {

// `name` in the open folder `directory`. Whatever lay at the temporary's place first is removed,
// a link included, so nothing is written through it. On failure the errno: the file is as it
// was and no temporary stays, unless only the folder's flush after the rename failed.
[[nodiscard]] std::expected<void, int> write_file_atomically(int directory, std::string_view name,
                                                             std::string_view bytes);

// The same for a path: its folder is opened first.
[[nodiscard]] std::expected<void, int> write_file_atomically(std::string_view path, std::string_view bytes);

}  // namespace shell::core
