/*
 * Derives the hand-over's bus name and object path from the application identifier, and puts a
 * second launch's arguments and working directory into the form that D-Bus strings can carry.
 */
#include "plugins/single_instance/bus_identity.h"

#include <algorithm>

#include "context/assets/utf8.h"

namespace shell::plugins::single_instance {

BusIdentity bus_identity(std::string_view application_identifier) {
  std::string key(application_identifier);
  // For example "my.app-one" becomes "my_app_one", which gives "org.my_app_one.SingleInstance" and
  // "/org/my_app_one/SingleInstance"; object path elements take neither "." nor "-".
  std::ranges::replace(key, '.', '_');
  std::ranges::replace(key, '-', '_');
  return BusIdentity{key, "org." + key + ".SingleInstance", "/org/" + key + "/SingleInstance"};
}

std::vector<std::string> wire_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> wire;
  wire.reserve(arguments.size());
  for (const auto& argument : arguments) wire.push_back(context::assets::replace_invalid_utf8(argument));
  return wire;
}

std::string wire_directory(const std::optional<std::string>& working_directory) {
  // An invalid directory is dropped rather than repaired like the arguments, since replaced bytes
  // would name another directory.
  if (!working_directory || !context::assets::is_valid_utf8(*working_directory)) return {};
  return *working_directory;
}

}  // namespace shell::plugins::single_instance
