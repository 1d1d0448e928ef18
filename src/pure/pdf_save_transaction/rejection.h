#pragma once
// Why a save-transaction step refused, and the one sentence the page receives for it.
// The sentences are the page's own texts: they never carry an error number, message or path.

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

namespace pdf_save_transaction {

enum class Rejection : std::uint8_t {
  paths_not_absolute,
  destination_without_parent,
  temporary_without_parent,
  destination_directory_unresolved,
  temporary_directory_unresolved,
  temporary_not_beside_destination,
  destination_filename_invalid,
  temporary_filename_invalid,
  destination_not_authorized,
  abandoned_transaction_unrecoverable,
  temporary_not_authorizable,
  transaction_not_authorized,
  temporary_not_flushable,
  completed_file_not_committable,
  temporary_not_removable,
};

// Indexed by Rejection.
inline constexpr std::array<std::string_view, 15> SENTENCES{
    "PDF save transaction paths must be absolute",
    "The PDF destination has no parent directory",
    "The temporary PDF file has no parent directory",
    "Unable to resolve the PDF destination directory",
    "Unable to resolve the temporary PDF directory",
    "The temporary PDF file must be beside the destination",
    "The PDF destination filename is invalid",
    "The temporary PDF filename is invalid",
    "The selected PDF destination is not authorized",
    "Unable to recover an abandoned PDF save transaction",
    "Unable to authorize the temporary PDF file",
    "The PDF save transaction is not authorized",
    "Unable to flush the temporary PDF file",
    "Unable to commit the completed PDF file",
    "Unable to remove the temporary PDF file",
};

[[nodiscard]] constexpr std::string_view sentence(Rejection rejection) {
  return SENTENCES[static_cast<std::size_t>(rejection)];
}

// Success with no value, or the reason a step refused.
using Outcome = std::expected<void, Rejection>;

}  // namespace pdf_save_transaction
