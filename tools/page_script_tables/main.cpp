// page_script_tables <script template> <script>
//
// Writes a page script with the base-directory table filled in where its template names it:
//   @BASE_DIRECTORY_VARIABLES@  an object literal, script name -> variable ({ AppCache: "$APPCACHE", ... })
//   @PATH_DIRECTORY_NAMES@      an array literal of the script names that have a path getter

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "atomic_file/atomic_file.h"
#include "context/directories/base_directory_keys.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "page_script_tables: %s\n", message.c_str());
  return 1;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string variables_literal() {
  std::string out = "{ ";
  for (const auto& row : context::base_directory_keys) {
    if (out.size() > 2) out += ", ";
    out.append(row.script_name).append(": ").append(quoted(row.variable));
  }
  return out + " }";
}

std::string path_names_literal() {
  std::string out = "[";
  for (const auto& row : context::base_directory_keys) {
    if (!row.has_path_getter) continue;
    if (out.size() > 1) out += ", ";
    out += quoted(row.script_name);
  }
  return out + "]";
}

void fill(std::string& script, std::string_view placeholder, const std::string& value) {
  for (auto at = script.find(placeholder); at != std::string::npos; at = script.find(placeholder, at + value.size())) {
    script.replace(at, placeholder.size(), value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: page_script_tables <script template> <script>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in.is_open()) return fail(std::string(argv[1]) + ": cannot read");
  std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fill(script, "@BASE_DIRECTORY_VARIABLES@", variables_literal());
  fill(script, "@PATH_DIRECTORY_NAMES@", path_names_literal());
  if (auto written = shell::core::write_file_atomically(argv[2], script); !written)
    return fail(std::string(argv[2]) + ": cannot write: " + std::strerror(written.error()));
  return 0;
}
