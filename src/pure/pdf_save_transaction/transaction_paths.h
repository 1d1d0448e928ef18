#pragma once
// Validation of the destination and temporary paths that every save-transaction command runs
// first. Nothing here opens, creates or changes a file; only the two parent directories are resolved.

#include <expected>
#include <string>
#include <string_view>

#include "pdf_save_transaction/rejection.h"

namespace pdf_save_transaction {

// A temporary of destination report.pdf is named ".report.pdf" + marker + token + ".tmp",
// with a token of ASCII letters, digits and "-".
inline constexpr std::string_view TEMPORARY_FILE_MARKER = ".parchmint-";

// Both paths exactly as the page sent them; every later file operation uses these forms.
struct TransactionPaths {
  std::string destination;
  std::string temporary;
};

[[nodiscard]] std::expected<TransactionPaths, Rejection> validated_transaction_paths(std::string destination,
                                                                                   std::string temporary);

// Looks only at the two file names, never at the directories or the disk.
[[nodiscard]] Outcome validate_temporary_name(std::string_view destination, std::string_view temporary);

// The name test alone, for a destination file name already known to be valid: whether `name`
// is one of its temporaries.
[[nodiscard]] bool is_temporary_name_for(std::string_view destination_file_name, std::string_view name);

}  // namespace pdf_save_transaction
