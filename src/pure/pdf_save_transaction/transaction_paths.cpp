/*
 * Checks the destination and temporary paths from the page: both absolute, both with parents that
 * resolve to the same real directory, and a temporary name built from the destination name by a
 * fixed grammar. The checks run in a fixed order and the first one that fails decides the
 * Rejection. On success both paths are returned unchanged.
 */
#include "pdf_save_transaction/transaction_paths.h"

#include <utility>

#include "context/assets/utf8.h"
#include "paths/path_text.h"
#include "pdf_save_transaction/path_vocabulary.h"

namespace pdf_save_transaction {
namespace {

constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

// Token bytes are ASCII letters, digits and "-" only; a ".", "/" or any non-ASCII byte rejects the
// name.
constexpr bool is_token_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool is_temporary_name_for(std::string_view destination_file_name, std::string_view name) {
  // "." + destination name + marker, then a non-empty token, then the suffix.
  const std::size_t prefix_size = 1 + destination_file_name.size() + TEMPORARY_FILE_MARKER.size();
  // The shortest accepted name has a one-byte token: for destination "a.pdf" and a marker of m
  // bytes the prefix is 6 + m, so the name needs at least 11 + m bytes. This also keeps the substr
  // positions below within the name.
  if (name.size() < prefix_size + 1 + TEMPORARY_SUFFIX.size()) return false;
  if (name[0] != '.' || name.substr(1, destination_file_name.size()) != destination_file_name ||
      name.substr(1 + destination_file_name.size(), TEMPORARY_FILE_MARKER.size()) != TEMPORARY_FILE_MARKER ||
      !name.ends_with(TEMPORARY_SUFFIX)) {
    return false;
  }
  // The token lies between the prefix and ".tmp"; the length check guarantees it is at least one
  // byte.
  const auto token = name.substr(prefix_size, name.size() - prefix_size - TEMPORARY_SUFFIX.size());
  for (const char c : token) {
    if (!is_token_byte(c)) return false;
  }
  return true;
}

Outcome validate_temporary_name(std::string_view destination, std::string_view temporary) {
  const auto destination_name = file_name(destination);
  // The destination's last component must exist, must not be "..", and must be valid UTF-8.
  if (!destination_name || !context::assets::is_valid_utf8(*destination_name)) {
    return std::unexpected(Rejection::destination_filename_invalid);
  }
  // A name that follows the grammar is valid UTF-8 by construction (a valid destination name
  // between ASCII parts), so no separate UTF-8 test of the temporary's name is needed.
  const auto temporary_name = file_name(temporary);
  if (!temporary_name || !is_temporary_name_for(*destination_name, *temporary_name)) {
    return std::unexpected(Rejection::temporary_filename_invalid);
  }
  return {};
}

std::expected<TransactionPaths, Rejection> validated_transaction_paths(std::string destination,
                                                                       std::string temporary) {
  // Absoluteness is checked before the parents, so a relative path is refused without touching the
  // file system.
  if (!is_absolute(destination) || !is_absolute(temporary)) return std::unexpected(Rejection::paths_not_absolute);
  if (!parent_path(destination)) return std::unexpected(Rejection::destination_without_parent);
  if (!parent_path(temporary)) return std::unexpected(Rejection::temporary_without_parent);
  const auto destination_directory = canonical_directory(destination);
  if (!destination_directory) return std::unexpected(Rejection::destination_directory_unresolved);
  const auto temporary_directory = canonical_directory(temporary);
  if (!temporary_directory) return std::unexpected(Rejection::temporary_directory_unresolved);
  // Both parents are resolved by realpath before comparison, so differently spelled paths to one
  // real directory count as the same.
  if (shell::core::path_components(*destination_directory) != shell::core::path_components(*temporary_directory)) {
    return std::unexpected(Rejection::temporary_not_beside_destination);
  }
  if (auto named = validate_temporary_name(destination, temporary); !named) return std::unexpected(named.error());
  // The original strings are kept; the resolved directories serve only for the comparison.
  return TransactionPaths{std::move(destination), std::move(temporary)};
}

}  // namespace pdf_save_transaction
