#pragma once
// Reading and writing one store file below the data directory. Every folder below the data
// directory is opened one at a time and never through a link, so a link swapped in later cannot
// lead a read or a write outside. A write goes to a temporary beside the file, is flushed, and is
// renamed over the file, and the folder is flushed too: a crash leaves the old or the new file whole.

#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "plugins/store/store_location.h"

namespace shell::store {

// The file's JSON object; nullopt when there is no file yet. A file that is not a JSON object, or
// is larger than a store may be, is an error naming the file.
[[nodiscard]] std::expected<std::optional<nlohmann::json>, std::string> read_store_file(const StoreLocation& location);

// Creates the data directory and the folders below it as needed.
[[nodiscard]] std::expected<void, std::string> write_store_file(const StoreLocation& location, std::string_view text);

}  // namespace shell::store
