#pragma once
// Taking a string argument out of a call's payload, with the page's texts for what went wrong.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ipc/command_call.h"

namespace app_lib {

// The member `key` of the payload's argument object as text, unchanged; or the whole rejection
// text: "invalid args `key` for command `command`: " + why. Other members are ignored.
[[nodiscard]] std::expected<std::string, std::string> string_argument(const shell::ipc::Payload& payload,
                                                                      std::string_view command,
                                                                      std::string_view key);

}  // namespace app_lib
