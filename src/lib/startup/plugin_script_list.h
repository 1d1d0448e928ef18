#pragma once
// The shell's embedded page scripts, as the context lists them.

#include "context/application_context.h"

namespace context {

[[nodiscard]] PluginScriptList plugin_script_list();

}  // namespace context
