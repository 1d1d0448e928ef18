#pragma once
// The one message between the host and its web process extension: the bytes of an answer, sent
// as a descriptor to read from offset 0, for the bridge of the page to take under an id.

namespace shell::web_extension {

inline constexpr const char* byte_message = "parchmint-bytes";
// (id, size) beside exactly one descriptor.
inline constexpr const char* byte_message_parameters = "(tt)";
// The reply carries whether the bridge took the bytes.
inline constexpr const char* byte_reply_parameters = "b";

}  // namespace shell::web_extension
