#pragma once
// The built-in permission catalogues of the shell's core modules and plugins, 16 manifests.

#include "context/acl/records.h"

namespace context::acl {

// Builds every catalogue and stores it under its manifest key. Cannot fail on its content; a failed
// allocation ends the process.
[[nodiscard]] ManifestMap build_manifest_map();

}  // namespace context::acl
