#pragma once
// Where a store the page names lives: always below the application's data directory. The page's
// path is folded as text ("." and ".." away); a path that ends above the data directory, or an
// absolute one elsewhere, is refused, and so is one more than 16 folders deep or longer than a
// path the system takes. Links are dealt with when the file is opened.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace shell::store {

struct StoreLocation {
  std::string data_directory;        // absolute, normalized, no trailing "/"
  std::vector<std::string> folders;  // the folders between the data directory and the file
  std::string name;                  // the file's own name

  // The path below the data directory ("a/b.json"): the same store however the page spelt it.
  [[nodiscard]] std::string relative() const;
  [[nodiscard]] std::string full() const;
};

// `data_directory` must be absolute.
[[nodiscard]] std::expected<StoreLocation, std::string> locate_store(std::string_view page_path,
                                                                      std::string_view data_directory);

}  // namespace shell::store
