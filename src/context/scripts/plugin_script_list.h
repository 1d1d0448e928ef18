#pragma once
// The seven scripts the shell adds to every page, in the order it must run them: the global API,
// then deep-link, dialog, fs, log, opener and store. Constant data, referenced, never copied.

#include <array>
#include <cstdint>
#include <span>

namespace context {

using PluginScriptList = std::array<std::span<const std::uint8_t>, 7>;

[[nodiscard]] PluginScriptList plugin_script_list();

}  // namespace context
