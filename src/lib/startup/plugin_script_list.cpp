/*
 * Collects the shell's seven embedded page scripts into the context's plugin script list, in a
 * fixed order.
 */
#include "startup/plugin_script_list.h"

#include "scripts/page_scripts.h"

namespace context {

PluginScriptList plugin_script_list() {
  return {shell::scripts::global_api(), shell::scripts::deep_link(), shell::scripts::dialog(), shell::scripts::fs(),
          shell::scripts::log(),        shell::scripts::opener(),    shell::scripts::store()};
}

}  // namespace context
