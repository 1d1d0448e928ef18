#include "gate/call_gate.h"

#include "acl/texts.h"

namespace shell::gate {

namespace {

app::ScopeEntries copy_entries(const acl::ScopeEntries& entries) {
  app::ScopeEntries copy;
  copy.allow.reserve(entries.allow.size());
  copy.deny.reserve(entries.deny.size());
  for (const nlohmann::json* value : entries.allow) copy.allow.push_back(*value);
  for (const nlohmann::json* value : entries.deny) copy.deny.push_back(*value);
  return copy;
}

// The call has passed the gate with these grants.
void run_plugin_command(ipc::CommandCall& call, const Caller& caller, const acl::Authority& authority,
                        const acl::MatchedGrants& grants, const PluginMap& plugins, app::Runtime& runtime) {
  auto parts = acl::split_plugin_call(call.name);
  if (!parts) return call.reply.reject(acl::command_not_found(call.name));
  auto plugin = plugins.find(parts->plugin);
  if (plugin == plugins.end()) return call.reply.reject(acl::plugin_not_found(parts->plugin));
  const app::Command* command = plugin->second->command(parts->command);
  if (!command) return call.reply.reject(acl::command_not_found(parts->command));

  auto command_scope = authority.command_scope(grants);
  if (!command_scope) return call.reply.reject(std::move(command_scope.error()));
  app::ScopeEntries command_entries = copy_entries(*command_scope);
  app::ScopeEntries plugin_entries = copy_entries(authority.plugin_scope(parts->plugin));
  app::CallContext context{runtime, caller.window_label, caller.webview_label, command_entries, plugin_entries};
  (*command)(call, context);
}

// The application's IPC handler gets what no plugin takes; the shell answers what it declines.
void route_to_handler(ipc::CommandCall& call, const ipc::IpcHandler& handler) {
  if (handler && handler(call)) return;
  call.reply.reject(acl::command_not_found(call.name));
}

}  // namespace

void route_call(ipc::CommandCall& call, const Caller& caller, const acl::Authority& authority,
                const PluginMap& plugins, const ipc::IpcHandler& handler, app::Runtime& runtime) {
  // The authority decides on the full name first, so a name it does not grant is refused before
  // anything looks for a plugin of that name.
  auto grants = authority.gate(call.name, caller.window_label, caller.webview_label, caller.origin);
  if (!grants) return call.reply.reject(std::move(grants.error()));
  if (call.name.starts_with(context::acl::command_key_prefix)) {
    return run_plugin_command(call, caller, authority, *grants, plugins, runtime);
  }
  route_to_handler(call, handler);
}

}  // namespace shell::gate
