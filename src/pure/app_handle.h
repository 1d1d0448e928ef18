#pragma once
// The small shared handle through which commands reach the running application's state.

#include <memory>

namespace shell {

namespace fs {
class RuntimeScope;
}
namespace core {
class ResourceTable;
}

struct AppHandle {
  std::shared_ptr<fs::RuntimeScope> fs_scope;
  std::shared_ptr<core::ResourceTable> resources;  // made by the resources module when it starts
};

}  // namespace shell
