#pragma once
// The wire format of the second-launch hand-over: both ends are this same program, so the names,
// the path and the method's arguments are fixed. Free of GLib so it tests without a bus.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::plugins::single_instance {

inline constexpr std::string_view interface_name = "org.SingleInstance.DBus";
inline constexpr std::string_view method_name = "ExecuteCallback";
// The method takes the argument list ("as") and the working directory ("s") and returns nothing.
inline constexpr std::string_view introspection_xml =
    "<node><interface name='org.SingleInstance.DBus'><method name='ExecuteCallback'>"
    "<arg name='argv' type='as' direction='in'/><arg name='cwd' type='s' direction='in'/>"
    "</method></interface></node>";

// What one call may carry, counted before anything is copied. Linux starts no program with more
// than 6 MiB of arguments and environment together (a quarter of the stack limit, 6 MiB at most),
// so 8 MiB of call leaves room for the directory and the cost of each string on the wire. Within
// the default 2 MiB, 65,536 arguments take names shorter than 24 bytes each.
inline constexpr std::size_t max_handover_arguments = 65536;
inline constexpr std::size_t max_handover_bytes = std::size_t{8} << 20;
// The answer to a call over either bound; its callback never runs.
inline constexpr std::string_view too_large_error = "org.freedesktop.DBus.Error.LimitsExceeded";
inline constexpr std::string_view too_large_text = "a hand-over carries at most 65536 arguments and 8 MiB";

struct BusIdentity {
  std::string key;  // the application identifier with every "." and "-" written "_"
  std::string bus_name;
  std::string object_path;
};

[[nodiscard]] BusIdentity bus_identity(std::string_view application_identifier);

// The arguments as D-Bus strings can carry them: invalid UTF-8 becomes U+FFFD.
[[nodiscard]] std::vector<std::string> wire_arguments(const std::vector<std::string>& arguments);

// The working directory as sent: "" when it is unknown or not valid UTF-8.
[[nodiscard]] std::string wire_directory(const std::optional<std::string>& working_directory);

}  // namespace shell::plugins::single_instance
