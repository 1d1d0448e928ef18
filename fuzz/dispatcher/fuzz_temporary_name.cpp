// Checks validate_temporary_name against a second reading of the grammar that parses the
// candidate from its end: strip ".tmp", take the token back to the last dot, which must open the
// marker, and what precedes it must be "." plus the destination's name. The first two bytes give
// the length of the destination part.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "context/assets/utf8.h"
#include "pdf_save_transaction/path_vocabulary.h"
#include "pdf_save_transaction/transaction_paths.h"

namespace {

using namespace pdf_save_transaction;

bool parses_from_the_end(std::string_view destination_name, std::string_view name) {
  if (!name.ends_with(".tmp")) return false;
  name.remove_suffix(4);
  const auto last_dot = name.rfind('.');
  if (last_dot == std::string_view::npos) return false;
  const auto marker_and_token = name.substr(last_dot);
  if (!marker_and_token.starts_with(TEMPORARY_FILE_MARKER)) return false;
  const auto token = marker_and_token.substr(TEMPORARY_FILE_MARKER.size());
  if (token.empty()) return false;
  for (const unsigned char c : token) {
    if (!(std::isalnum(c) && c < 0x80) && c != '-') return false;
  }
  return name.substr(0, last_dot) == "." + std::string(destination_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>((data[0] | (data[1] << 8)) % 512, size - 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto destination = bytes.substr(0, split);
  const auto temporary = bytes.substr(split);

  const auto outcome = validate_temporary_name(destination, temporary);
  const auto destination_name = file_name(destination);
  const bool destination_valid = destination_name && context::assets::is_valid_utf8(*destination_name);
  if (!destination_valid) {
    if (outcome || outcome.error() != Rejection::destination_filename_invalid) std::abort();
    return 0;
  }
  const auto temporary_name = file_name(temporary);
  const bool expected = temporary_name && parses_from_the_end(*destination_name, *temporary_name);
  if (outcome.has_value() != expected) std::abort();
  if (!outcome && outcome.error() != Rejection::temporary_filename_invalid) std::abort();
  if (outcome && !context::assets::is_valid_utf8(*temporary_name)) std::abort();  // what the scan relies on
  if (temporary_name && is_temporary_name_for(*destination_name, *temporary_name) != expected) std::abort();
  return 0;
}
