#pragma once
// Host-side resources the page holds by id (open file handles and the like). A plugin adds one
// and answers its id; "plugin:resources|close" drops it, which releases it once no running
// command still holds it. Main thread only.

#include <cstdint>
#include <map>
#include <memory>

namespace shell::core {

// What a resource is; closing happens in the destructor of the concrete kind.
class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Id = std::uint32_t;

  // Ids start at 1 and are not reused while the process runs.
  Id add(std::shared_ptr<Resource> resource);

  // nullptr when the id is unknown or names a resource of another kind.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> get(Id id) const {
    auto found = resources_.find(id);
    return found == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
  }

  // False when the id is unknown (never added, or closed already).
  bool close(Id id);

  [[nodiscard]] std::size_t size() const { return resources_.size(); }

 private:
  std::map<Id, std::shared_ptr<Resource>> resources_;
  Id next_ = 1;
};

}  // namespace shell::core
