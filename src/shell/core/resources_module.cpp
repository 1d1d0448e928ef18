/*
 * Provides the "resources" plugin. start makes sure the runtime handle carries a shared
 * ResourceTable, and the close command reads "rid" and removes that entry from the table.
 */
#include "core/resources_module.h"

#include "app/runtime.h"
#include "core/command_adapter.h"
#include "core/resource_table.h"

namespace shell::core {

namespace {

class ResourcesModule final : public app::Plugin {
 public:
  ResourcesModule() : Plugin("resources") {
    add_command("close", immediate([](const nlohmann::json& args, const app::CallContext& call) -> ipc::Answer {
      auto rid = id_argument(args, "rid");
      if (!rid) return refused(rid);
      auto& table = call.runtime.handle().resources;
      // A missing table and an unknown id both give the same rejection naming the id; success
      // answers JSON null.
      if (!table || !table->close(*rid))
        return std::unexpected(nlohmann::json(std::string(text::unknown_resource) + std::to_string(*rid)));
      return nullptr;
    }));
  }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    // An existing table is kept, so resources already added to it stay.
    if (!runtime.handle().resources) runtime.handle().resources = std::make_shared<ResourceTable>();
    return {};
  }
};

}  // namespace

std::unique_ptr<app::Plugin> make_resources_module() { return std::make_unique<ResourcesModule>(); }

}  // namespace shell::core
