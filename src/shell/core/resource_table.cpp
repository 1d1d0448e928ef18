/*
 * Keeps resources by numeric id alongside a count per owner, so count_owned_by answers without
 * scanning. add, close and close_owned_by each keep owned_ in step with resources_: an owner has a
 * row in owned_ exactly while it holds at least one entry.
 */
#include "core/resource_table.h"

namespace shell::core {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
  // next_ only grows, so a closed id is not handed out again.
  Id id = next_++;
  if (!owner.empty()) ++owned_[owner];
  resources_.emplace(id, Entry{std::move(resource), std::move(owner)});
  return id;
}

bool ResourceTable::close(Id id) {
  const auto found = resources_.find(id);
  if (found == resources_.end()) return false;
  // A count that drops to zero removes the owner's row, so owned_ never keeps a zero.
  if (const auto owner = owned_.find(found->second.owner); owner != owned_.end() && --owner->second == 0) {
    owned_.erase(owner);
  }
  resources_.erase(found);
  return true;
}

void ResourceTable::close_owned_by(std::string_view owner) {
  if (owner.empty()) return;
  std::erase_if(resources_, [owner](const auto& entry) { return entry.second.owner == owner; });
  if (const auto found = owned_.find(owner); found != owned_.end()) owned_.erase(found);
}

std::size_t ResourceTable::count_owned_by(std::string_view owner) const {
  const auto found = owned_.find(owner);
  return found == owned_.end() ? 0 : found->second;
}

}  // namespace shell::core
