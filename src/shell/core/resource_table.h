#pragma once
// Host-side resources the page holds by id (open file handles and the like). A plugin adds one
// and answers its id; "plugin:resources|close" drops it, which releases it once no running
// command still holds it. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace shell::core {

// What a resource is; closing happens in the destructor of the concrete kind.
class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Id = std::uint32_t;

  // Ids start at 1 and are not reused while the process runs. A resource with an owner (the
  // label of the web view that opened it) also closes when that view's page ends.
  Id add(std::shared_ptr<Resource> resource, std::string owner = {});

  // nullptr when the id is unknown or names a resource of another kind.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> get(Id id) const {
    auto found = resources_.find(id);
    return found == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second.resource);
  }

  // False when the id is unknown (never added, or closed already).
  bool close(Id id);

  // Closes every resource the web view of that label owns.
  void close_owned_by(std::string_view owner);

  [[nodiscard]] std::size_t size() const { return resources_.size(); }
  // How many resources the web view of that label holds now.
  [[nodiscard]] std::size_t count_owned_by(std::string_view owner) const;

 private:
  struct Entry {
    std::shared_ptr<Resource> resource;
    std::string owner;
  };
  std::map<Id, Entry> resources_;
  std::map<std::string, std::size_t, std::less<>> owned_;  // owner -> resources held
  Id next_ = 1;
};

}  // namespace shell::core
