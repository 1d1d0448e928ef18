#pragma once
// Everything built in that the shell needs to run the application. Immutable once built.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "context/config/app_configuration.h"
#include "context/icon/window_icon.h"
#include "context/identity/package_identity.h"

namespace context::assets {
class AssetTable;
}
namespace shell::acl {
class Authority;
}

namespace context {

// The seven scripts the shell adds to every page, in the order it must run them: the global API,
// then deep-link, dialog, fs, log, opener and store. Constant data, referenced, never copied.
using PluginScriptList = std::array<std::span<const std::uint8_t>, 7>;

struct ApplicationContext {
  AppConfiguration config;
  const assets::AssetTable* assets = nullptr;  // never null in a built context; lives as long as the process
  WindowIcon icon;                             // the default window icon; no application icon
  PackageIdentity package;
  std::shared_ptr<shell::acl::Authority> authority;
  PluginScriptList scripts;
};

}  // namespace context
