#pragma once
// The deep-link plugin's reading of its settings and of the process's arguments. Free of GTK.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::plugins {

// The schemes of {"desktop": {"schemes": [...]}}; anything else in the settings names none.
[[nodiscard]] std::vector<std::string> configured_schemes(const nlohmann::json& settings);

// The start link: exactly one argument besides the program path, and it is "<scheme>:..." for
// one of the schemes (compared without regard to case, as URL schemes are).
[[nodiscard]] std::optional<std::string> start_link(const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& schemes);

}  // namespace shell::plugins
