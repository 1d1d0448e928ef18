#include "core/resource_table.h"

namespace shell::core {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
  Id id = next_++;
  resources_.emplace(id, Entry{std::move(resource), std::move(owner)});
  return id;
}

bool ResourceTable::close(Id id) { return resources_.erase(id) > 0; }

void ResourceTable::close_owned_by(std::string_view owner) {
  std::erase_if(resources_, [owner](const auto& entry) { return !entry.second.owner.empty() && entry.second.owner == owner; });
}

}  // namespace shell::core
