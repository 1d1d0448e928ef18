#include "shell/core/resource_table.h"

namespace shell::core {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource) {
  Id id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

bool ResourceTable::close(Id id) { return resources_.erase(id) > 0; }

}  // namespace shell::core
