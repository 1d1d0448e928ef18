#pragma once
// The destination's folder of one command, held open from the first test to the last action, so
// that the scope decides on the folder the command then acts in: another program swapping the
// folder's path for a link meanwhile changes neither what was tested nor where the files go.

#include <optional>
#include <string>

#include "app_handle.h"
#include "fs_scope/scoped_open.h"
#include "pdf_save_transaction/transaction_paths.h"

namespace pdf_save_transaction {

struct HeldFolder {
  shell::fs::HeldDirectory directory;
  std::string destination_name;
  std::string temporary_name;

  [[nodiscard]] int fd() const { return directory.fd.get(); }
};

// None when the folder cannot be opened any more.
[[nodiscard]] std::optional<HeldFolder> hold_folder(const TransactionPaths& paths);

// The entry of that name in the held folder is allowed, tested at the folder's real path. The
// commands act on the entry itself and never write through a link there, so a link that dangles
// is tested as the entry alone; one that resolves must lead to an allowed file as well.
[[nodiscard]] bool entry_allowed(const shell::AppHandle& app, const HeldFolder& folder, const std::string& name);

}  // namespace pdf_save_transaction
