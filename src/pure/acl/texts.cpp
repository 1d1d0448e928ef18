/*
 * Builds the refusal and not-found sentences by joining fixed text pieces around a name, reserving
 * the exact length first.
 */
#include "acl/texts.h"

namespace shell::acl {
namespace {

// An empty piece adds nothing, which lets two-part texts use this helper too.
std::string joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size());
  return out.append(a).append(b).append(c);
}

}  // namespace

std::string not_allowed_by_acl(std::string_view call_name) { return joined(text::command, call_name, text::not_allowed); }

std::string plugin_not_found(std::string_view plugin) { return joined(text::plugin, plugin, text::not_found); }

std::string command_not_found(std::string_view command) { return joined(text::command, command, text::not_found); }

std::string missing_command_scope(std::uint64_t scope_ref) {
  // For example, reference 7 gives "missing command scope for key 7".
  return joined(text::missing_command_scope, std::to_string(scope_ref), {});
}

}  // namespace shell::acl
