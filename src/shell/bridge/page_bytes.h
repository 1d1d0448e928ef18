#pragma once
// The bytes of a byte answer go to the page's bridge through the web process extension: the
// descriptor crosses in a user message, the extension reads it into the page's own memory, and
// its reply says whether the bridge took them.

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "file_descriptor.h"
#include "webkit_compat.h"

namespace shell::bridge {

// The id under which the bridge holds the bytes, or the sentence of why they did not arrive.
using BytesSent = std::move_only_function<void(std::expected<std::uint64_t, std::string_view>)>;

// Reads up to `size` bytes of `fd` from offset 0 into the page `view` shows. Main thread only;
// `done` runs there once the extension replied.
void send_bytes_to_page(WebKitWebView* view, FileDescriptor fd, std::uint64_t size, BytesSent done);

}  // namespace shell::bridge
