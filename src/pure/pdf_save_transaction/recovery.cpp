/*
 * Lists the held destination folder and unlinks leftover temporaries of the destination, stopping
 * with a failure when more than the removal limit match.
 */
#include "pdf_save_transaction/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "pdf_save_transaction/path_vocabulary.h"

namespace pdf_save_transaction {
namespace {

// Lets the unique_ptr close the DIR, which also closes the descriptor fdopendir took over.
struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

Outcome recover_abandoned_transactions(const TransactionPaths& paths, int held_directory) {
  const auto failure = std::unexpected(Rejection::abandoned_transaction_unrecoverable);
  const auto destination_name = file_name(paths.destination);
  const auto temporary_name = file_name(paths.temporary);
  if (!destination_name || !temporary_name) return failure;

  // A fresh descriptor for the same folder is opened because a successful fdopendir takes
  // ownership of it; the caller's descriptor stays open.
  const int listed = openat(held_directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return failure;
  const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(listed));
  if (!directory) {
    // fdopendir failed, so the descriptor is still this function's to close.
    close(listed);
    return failure;
  }
  const int directory_fd = dirfd(directory.get());
  std::size_t removed = 0;
  for (;;) {
    // errno is cleared so that a null from readdir tells the end of the listing apart from an
    // error.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) return failure;
      return {};
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == ".." || name == *temporary_name) continue;
    if (!is_temporary_name_for(*destination_name, name)) continue;
    // The limit is checked before unlinking, so 64 matches are removed and a 65th fails the scan
    // with those 64 already gone.
    if (removed == ABANDONED_REMOVAL_LIMIT) return failure;
    // An entry that vanished meanwhile counts as removed.
    if (unlinkat(directory_fd, entry->d_name, 0) != 0 && errno != ENOENT) return failure;
    ++removed;
  }
}

}  // namespace pdf_save_transaction
