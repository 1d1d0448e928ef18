#pragma once
// The small shared handle through which commands reach the running application's state.

#include <memory>

namespace shell {

namespace fs {
class RuntimeScope;
}

struct AppHandle {
  std::shared_ptr<fs::RuntimeScope> fs_scope;
};

}  // namespace shell
