#pragma once
// The recovery scan of prepare: removes the temporaries that earlier attempts on the same
// destination left behind, whoever made them and however old they are.

#include <cstddef>

#include "pdf_save_transaction/rejection.h"
#include "pdf_save_transaction/transaction_paths.h"

namespace pdf_save_transaction {

// The most abandoned temporaries one prepare removes; a 65th fails the scan.
inline constexpr std::size_t ABANDONED_REMOVAL_LIMIT = 64;

// Lists the destination's directory once and removes, in listing order, every entry named like a
// temporary of the destination except the current temporary. Entries are not tested for their
// type: a directory with such a name fails the scan, a symbolic link is removed itself. Removals
// before a failure stand. The only failure is abandoned_transaction_unrecoverable.
//
// `directory` is the destination's folder, held open by the caller, which tested it against the
// scope: the scan lists and removes in that folder, whatever its path names meanwhile.
[[nodiscard]] Outcome recover_abandoned_transactions(const TransactionPaths& paths, int directory);

}  // namespace pdf_save_transaction
