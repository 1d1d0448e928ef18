/*
 * Opens the destination's folder once and tests entries in it against the runtime scope through
 * that open descriptor, so the scope test and any link check both concern the folder the command
 * later acts in.
 */
#include "pdf_save_transaction/held_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "fs_scope/runtime_scope.h"
#include "fs_scope/scope_paths.h"
#include "pdf_save_transaction/path_vocabulary.h"

namespace pdf_save_transaction {

std::optional<HeldFolder> hold_folder(const TransactionPaths& paths) {
  const auto directory = parent_path(paths.destination);
  const auto destination_name = file_name(paths.destination);
  const auto temporary_name = file_name(paths.temporary);
  // A path whose parent or last component cannot be taken, such as one ending in "..", yields no
  // folder before anything is opened.
  if (!directory || !destination_name || !temporary_name) return std::nullopt;
  auto held = shell::fs::hold_directory(*directory);
  if (!held) return std::nullopt;
  return HeldFolder{std::move(*held), std::string(*destination_name), std::string(*temporary_name)};
}

bool entry_allowed(const shell::AppHandle& app, const HeldFolder& folder, const std::string& name) {
  // With no scope on the handle nothing is allowed.
  if (!app.fs_scope || !app.fs_scope->allows_resolved(folder.directory.entry(name))) return false;
  struct stat status {};
  // An entry that does not exist yet, or exists and is no link, needs only the scope test above.
  if (fstatat(folder.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISLNK(status.st_mode)) {
    return true;
  }
  const auto text = folder.directory.link_text(name);
  if (!text) return false;
  const auto resolved = shell::fs::real_path(*text);
  // A link whose text cannot be resolved passes only when following it also fails, that is when it
  // dangles; one that resolves to an existing target this way is refused.
  if (!resolved) return fstatat(folder.fd(), name.c_str(), &status, 0) != 0;
  return app.fs_scope->allows_resolved(*resolved);
}

}  // namespace pdf_save_transaction
