#pragma once
// Bytes of an answer in an anonymous memory file, so they can cross to the web process as a
// descriptor: written once here, read once there.

#include <cstdint>
#include <expected>
#include <span>

#include "file_descriptor.h"

namespace shell::bridge {

// The file holds exactly `bytes`; the error is the errno of what failed.
[[nodiscard]] std::expected<FileDescriptor, int> memory_file(std::span<const std::uint8_t> bytes);

}  // namespace shell::bridge
