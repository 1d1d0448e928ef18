#pragma once
// The save transaction's three commands. The page writes its bytes into a temporary beside the
// destination and the destination changes only by the final rename, so it is either left as it
// was or replaced whole. The host keeps no record of transactions: everything comes from the two
// paths, the file system and the runtime scope that the application handle carries.
//
// Commands are synchronous and run on the calling thread. Every failure is one Rejection; no
// operating-system detail survives.

#include <string>
#include <string_view>

#include "app_handle.h"
#include "pdf_save_transaction/rejection.h"

namespace pdf_save_transaction {

// Validates, checks that the destination is allowed, removes up to 64 abandoned temporaries
// and allows the temporary. Creates nothing.
[[nodiscard]] Outcome prepare_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                                   std::string temporary_path);

// Flushes the written temporary to the disk and renames it over the destination.
[[nodiscard]] Outcome commit_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                                  std::string temporary_path);

// Removes the temporary; a temporary that is already gone counts as removed.
[[nodiscard]] Outcome discard_pdf_save_transaction(const shell::AppHandle& app, std::string destination_path,
                                                   std::string temporary_path);

// Removes the one directory entry; nothing there is success.
[[nodiscard]] Outcome discard_pdf_save_transaction_file(std::string_view path);

}  // namespace pdf_save_transaction
