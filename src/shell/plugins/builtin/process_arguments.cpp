/*
 * Splits /proc/self/cmdline at its NUL bytes, so "app\0-v\0" gives {"app", "-v"} and the trailing
 * NUL adds no empty argument. An unreadable file gives an empty list.
 */
#include "plugins/builtin/process_arguments.h"

#include <fstream>
#include <iterator>

namespace shell::plugins {

std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace shell::plugins
