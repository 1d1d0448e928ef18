#include "pdf_save_transaction/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "file_descriptor.h"
#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/held_folder.h"
#include "pdf_save_transaction/recovery.h"
#include "pdf_save_transaction/transaction_paths.h"

namespace pdf_save_transaction {
namespace {

// Reading only; O_NONBLOCK so a FIFO planted under the temporary's name cannot hang the main thread.
// Only a regular file may be renamed onto the destination: a directory, a link or a device there
// would replace the destination with something that is not the written PDF.
// The replaced file's permission bits go over to the temporary first: a PDF only its owner could
// read must not become readable by everyone through a save.
Outcome flush_to_disk(const HeldFolder& folder) {
  const shell::FileDescriptor fd(
      openat(folder.fd(), folder.temporary_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (fd.get() < 0) return std::unexpected(Rejection::temporary_not_flushable);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::unexpected(Rejection::temporary_not_flushable);
  struct stat replaced {};
  if (fstatat(folder.fd(), folder.destination_name.c_str(), &replaced, 0) == 0 && S_ISREG(replaced.st_mode) &&
      (replaced.st_mode & 0777) != (status.st_mode & 07777) && fchmod(fd.get(), replaced.st_mode & 0777) != 0) {
    return std::unexpected(Rejection::temporary_not_flushable);
  }
  int flushed;
  do {
    flushed = fsync(fd.get());
  } while (flushed != 0 && errno == EINTR);
  if (flushed != 0) return std::unexpected(Rejection::temporary_not_flushable);
  return {};  // the flush decides; a failed close tells nothing more
}

// The replaced destination's blocks are freed when the last reference to it goes, which for a
// large PDF takes longer than the rest of the commit. A reference held across the rename lets
// that happen on a thread of its own, after the answer.
int hold_replaced(const HeldFolder& folder) {
  return openat(folder.fd(), folder.destination_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

void release_in_background(int held) {
  if (held < 0) return;
  try {
    std::thread([held] { close(held); }).detach();
  } catch (const std::system_error&) {
    close(held);
  }
}

// Nothing there counts as removed.
Outcome removed_entry(int directory, const char* name) {
  if (unlinkat(directory, name, 0) != 0 && errno != ENOENT) return std::unexpected(Rejection::temporary_not_removable);
  return {};
}

}  // namespace

Outcome prepare_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                     std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  const auto folder = hold_folder(*paths);
  if (!folder || !entry_allowed(app, *folder, folder->destination_name)) return std::unexpected(Rejection::destination_not_authorized);
  if (auto recovered = recover_abandoned_transactions(*paths, folder->fd()); !recovered) return recovered;
  if (!app.fs_scope ||
      !app.fs_scope->allow_resolved_file(paths->temporary, folder->directory.entry(folder->temporary_name))) {
    return std::unexpected(Rejection::temporary_not_authorizable);
  }
  return {};
}

Outcome commit_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                    std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  const auto folder = hold_folder(*paths);
  if (!folder || !entry_allowed(app, *folder, folder->destination_name) || !entry_allowed(app, *folder, folder->temporary_name)) {
    return std::unexpected(Rejection::transaction_not_authorized);
  }
  if (auto flushed = flush_to_disk(*folder); !flushed) return flushed;
  const int replaced = hold_replaced(*folder);
  const bool renamed =
      renameat(folder->fd(), folder->temporary_name.c_str(), folder->fd(), folder->destination_name.c_str()) == 0;
  release_in_background(replaced);
  if (!renamed) return std::unexpected(Rejection::completed_file_not_committable);
  return {};
}

Outcome discard_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                     std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  const auto folder = hold_folder(*paths);
  if (!folder || !entry_allowed(app, *folder, folder->temporary_name)) return std::unexpected(Rejection::transaction_not_authorized);
  return removed_entry(folder->fd(), folder->temporary_name.c_str());
}

Outcome discard_pdf_save_transaction_file(std::string_view path) {
  // A NUL byte would cut the path short and remove some other file.
  if (path.find('\0') != std::string_view::npos) return std::unexpected(Rejection::temporary_not_removable);
  const std::string terminated(path);
  return removed_entry(AT_FDCWD, terminated.c_str());
}

}  // namespace pdf_save_transaction
