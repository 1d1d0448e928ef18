#pragma once
// Everything built in that the shell needs to run the application. Immutable once built.

#include <memory>

#include "context/config/app_configuration.h"
#include "context/icon/window_icon.h"
#include "context/identity/package_identity.h"
#include "context/scripts/plugin_script_list.h"

namespace context::assets {
class AssetTable;
}
namespace shell::acl {
class Authority;
}

namespace context {

struct ApplicationContext {
  AppConfiguration config;
  const assets::AssetTable* assets = nullptr;  // never null in a built context; lives as long as the process
  WindowIcon icon;                             // the default window icon; no application icon
  PackageIdentity package;
  std::shared_ptr<shell::acl::Authority> authority;
  PluginScriptList scripts;
};

}  // namespace context
