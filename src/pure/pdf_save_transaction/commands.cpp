#include "pdf_save_transaction/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/recovery.h"
#include "pdf_save_transaction/transaction_paths.h"

namespace pdf_save_transaction {
namespace {

bool is_allowed(const shell::AppHandle& app, const std::string& path) {
  return app.fs_scope && app.fs_scope->is_allowed(path);
}

// Reading only; O_NONBLOCK so a FIFO planted under the temporary's name cannot hang the main thread.
// Only a regular file may be renamed onto the destination: a directory, a link or a device there
// would replace the destination with something that is not the written PDF.
Outcome flush_to_disk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(Rejection::temporary_not_flushable);
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return std::unexpected(Rejection::temporary_not_flushable);
  }
  int flushed;
  do {
    flushed = fsync(fd);
  } while (flushed != 0 && errno == EINTR);
  close(fd);  // the flush decides; a failed close tells nothing more
  if (flushed != 0) return std::unexpected(Rejection::temporary_not_flushable);
  return {};
}

// The replaced destination's blocks are freed when the last reference to it goes, which for a
// large PDF takes longer than the rest of the commit. A reference held across the rename lets
// that happen on a thread of its own, after the answer.
int hold_replaced(const std::string& destination) {
  return open(destination.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

void release_in_background(int held) {
  if (held < 0) return;
  try {
    std::thread([held] { close(held); }).detach();
  } catch (const std::system_error&) {
    close(held);
  }
}

}  // namespace

Outcome prepare_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                     std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  if (!is_allowed(app, paths->destination)) return std::unexpected(Rejection::destination_not_authorized);
  if (auto recovered = recover_abandoned_transactions(*paths); !recovered) return recovered;
  if (!app.fs_scope || !app.fs_scope->allow_file(paths->temporary)) {
    return std::unexpected(Rejection::temporary_not_authorizable);
  }
  return {};
}

Outcome commit_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                    std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  if (!is_allowed(app, paths->destination) || !is_allowed(app, paths->temporary)) {
    return std::unexpected(Rejection::transaction_not_authorized);
  }
  if (auto flushed = flush_to_disk(paths->temporary); !flushed) return flushed;
  const int replaced = hold_replaced(paths->destination);
  const bool renamed = std::rename(paths->temporary.c_str(), paths->destination.c_str()) == 0;
  release_in_background(replaced);
  if (!renamed) return std::unexpected(Rejection::completed_file_not_committable);
  return {};
}

Outcome discard_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                     std::string temporary_path) {
  auto paths = validated_transaction_paths(std::move(destination_path), std::move(temporary_path));
  if (!paths) return std::unexpected(paths.error());
  if (!is_allowed(app, paths->temporary)) return std::unexpected(Rejection::transaction_not_authorized);
  return discard_pdf_save_transaction_file(paths->temporary);
}

Outcome discard_pdf_save_transaction_file(std::string_view path) {
  // A NUL byte would cut the path short and remove some other file.
  if (path.find('\0') != std::string_view::npos) return std::unexpected(Rejection::temporary_not_removable);
  const std::string terminated(path);
  if (unlink(terminated.c_str()) != 0 && errno != ENOENT) return std::unexpected(Rejection::temporary_not_removable);
  return {};
}

}  // namespace pdf_save_transaction
