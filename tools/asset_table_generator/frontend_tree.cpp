/*
 * Walks a directory tree recursively into FrontendFile entries whose keys are "/"-joined names
 * below the root, then sorts them by key. walk follows symbolic links to files but rejects any
 * name that is not valid UTF-8, any link to a directory and anything that is neither a file nor a
 * directory. The first such problem ends the whole listing with a message naming the path.
 */
#include "frontend_tree.h"

#include <algorithm>
#include <system_error>

#include "context/assets/utf8.h"

namespace asset_table_generator {
namespace fs = std::filesystem;
namespace {

std::string failure(const fs::path& path, std::string_view reason) {
  return path.string() + ": " + std::string(reason);
}

std::expected<void, std::string> walk(const fs::path& dir, const std::string& key_prefix,
                                      std::vector<FrontendFile>& files) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::unexpected(failure(dir, "cannot read the directory: " + ec.message()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (!context::assets::is_valid_utf8(name)) return std::unexpected(failure(path, "the file name is not valid UTF-8"));
    const fs::file_status link = it->symlink_status(ec);
    if (ec) return std::unexpected(failure(path, "cannot read: " + ec.message()));
    // status follows links, so a link to a file is listed under the link's own name and path.
    const fs::file_status target = it->status(ec);
    if (ec) return std::unexpected(failure(path, "cannot read: " + ec.message()));
    // A prefix "" and the name "app.js" give "/app.js"; inside "js" the key becomes "/js/app.js".
    const std::string key = key_prefix + "/" + name;
    if (fs::is_directory(target)) {
      // A linked directory could lead back up the tree; the build output has none.
      if (fs::is_symlink(link)) return std::unexpected(failure(path, "is a symbolic link to a directory"));
      if (auto walked = walk(path, key, files); !walked) return walked;
    } else if (fs::is_regular_file(target)) {
      files.push_back({key, path});
    } else {
      return std::unexpected(failure(path, "is neither a regular file nor a directory"));
    }
  }
  if (ec) return std::unexpected(failure(dir, "cannot read the directory: " + ec.message()));
  return {};
}

}  // namespace

std::expected<std::vector<FrontendFile>, std::string> list_frontend_files(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    return std::unexpected(failure(root, ec ? "cannot read: " + ec.message() : std::string("is not a directory")));
  }
  std::vector<FrontendFile> files;
  if (auto walked = walk(root, "", files); !walked) return std::unexpected(walked.error());
  // Directory order is unspecified; sorting by key in std::string byte order makes the output the
  // same on every run.
  std::ranges::sort(files, {}, &FrontendFile::key);
  return files;
}

}  // namespace asset_table_generator
