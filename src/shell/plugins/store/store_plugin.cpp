/*
 * Gives the page commands over key-value stores kept below the application's data directory.
 * `load` turns the page's path into a StoreLocation, reuses the resource of a store already open
 * at the same relative path or loads a new Store, and hands back its resource id; every other
 * command finds the StoreResource by "rid" and works on its Store. `start` must run first: it
 * finds the data directory and makes sure a resource table exists. All stores share one disk
 * queue, and `exit` asks each open store to save and then waits for the queue to drain.
 */
#include <map>
#include <memory>

#include "app/runtime.h"
#include "context/application_context.h"
#include "context/directories/base_directory_keys.h"
#include "core/base_directories.h"
#include "core/command_adapter.h"
#include "core/resource_table.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/store/store.h"
#include "plugins/store/texts.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;
using store::Store;

// One hour: the largest autoSave pause, the same bound the bad_autosave sentence states.
constexpr std::int64_t longest_autosave_ms = 3600000;
// The application keeps its state in a few stores; each may hold up to `largest_store`, so the
// count bounds what all stores together make the host hold.
constexpr std::size_t most_open_stores = 16;

// A loaded store as the page holds it; closing it writes what is not written yet.
class StoreResource final : public core::Resource {
 public:
  explicit StoreResource(std::unique_ptr<Store> store) : store(std::move(store)) {}
  std::unique_ptr<Store> store;
};

// The page receives the sentence as a JSON string in the answer's error.
std::unexpected<Json> refusal(std::string sentence) { return std::unexpected(Json(std::move(sentence))); }

// With no options, or null ones, the result keeps StoreOptions' own defaults: no default values
// and a 100 ms autosave. For example autoSave 250 gives 250 ms, false turns autosave off, and -1,
// 1.5, 3600001 or "x" are refused.
core::Parsed<store::StoreOptions> options_from(const Json& args) {
  store::StoreOptions options;
  auto given = args.find("options");
  if (given == args.end() || given->is_null()) return options;
  if (!given->is_object()) return std::unexpected(std::string(store::text::options_not_object));
  if (auto defaults = given->find("defaults"); defaults != given->end() && !defaults->is_null()) {
    if (!defaults->is_object()) return std::unexpected(std::string(store::text::defaults_not_object));
    options.defaults = *defaults;
  }
  if (auto autosave = given->find("autoSave"); autosave != given->end() && !autosave->is_null()) {
    if (autosave->is_boolean()) {
      // true leaves the autosave as it is at this point, the 100 ms default.
      if (!autosave->get<bool>()) options.autosave.reset();
    } else if (autosave->is_number_integer() && autosave->get<std::int64_t>() >= 0 &&
               autosave->get<std::int64_t>() <= longest_autosave_ms) {
      options.autosave = std::chrono::milliseconds(autosave->get<std::int64_t>());
    } else {
      return std::unexpected(std::string(store::text::bad_autosave));
    }
  }
  return options;
}

using StoreCommand = std::function<ipc::Answer(Store& store, const Json& args)>;

// An unknown or closed rid, or no resource table at all, is refused with the id named.
core::ImmediateCommand on_store(StoreCommand run) {
  return [run = std::move(run)](const Json& args, const app::CallContext& call) -> ipc::Answer {
    auto rid = core::id_argument(args, "rid");
    if (!rid) return core::refused(rid);
    const auto& table = call.runtime.handle().resources;
    auto resource = table ? table->get<StoreResource>(*rid) : nullptr;
    if (!resource) return refusal(std::string(store::text::unknown_store) + std::to_string(*rid));
    return run(*resource->store, args);
  };
}

using KeyCommand = std::function<Json(Store& store, const std::string& key)>;

// The key must be text; core::text_argument's refusal is answered as it is.
StoreCommand on_key(KeyCommand run) {
  return [run = std::move(run)](Store& store, const Json& args) -> ipc::Answer {
    auto key = core::text_argument(args, "key");
    if (!key) return core::refused(key);
    return run(store, *key);
  };
}

// A change that worked answers null.
ipc::Answer done(std::expected<void, std::string> result) {
  if (!result) return refusal(std::move(result.error()));
  return nullptr;
}

// Answered from the disk thread once the file is written; the page's other calls go on meanwhile.
void save_command(ipc::CommandCall& call, const app::CallContext& context) {
  // Unlike the other commands, this one answers through call.reply, so each refusal here is a
  // reject rather than a returned value.
  auto args = core::argument_object(call.payload);
  if (!args) return call.reply.reject(args.error());
  auto rid = core::id_argument(*args, "rid");
  if (!rid) return call.reply.reject(rid.error());
  const auto& table = context.runtime.handle().resources;
  auto resource = table ? table->get<StoreResource>(*rid) : nullptr;
  if (!resource) return call.reply.reject(std::string(store::text::unknown_store) + std::to_string(*rid));
  // The reply is moved into the callback, which runs on the disk thread once the write has ended.
  resource->store->save([reply = std::move(call.reply)](std::expected<void, std::string> written) mutable {
    if (!written) return reply.reject(std::move(written.error()));
    reply.resolve(nullptr);
  });
}

// One store per file however often the page loads it: the plugin remembers which resource holds
// each open file, and forgets it once the page has closed that resource.
class StorePlugin final : public app::Plugin {
 public:
  StorePlugin() : app::Plugin("store") {
    add_command("load", core::immediate([this](const Json& args, const app::CallContext& call) { return load(args, call); }));
    // Only looks up a store already open at this relative path; it answers null rather than
    // loading one.
    add_command("get_store", core::immediate([this](const Json& args, const app::CallContext& call) -> ipc::Answer {
      auto location = located(args);
      if (!location) return std::unexpected(location.error());
      auto id = open_store(*call.runtime.handle().resources, location->relative());
      return id ? Json(*id) : Json(nullptr);
    }));
    add_command("get", core::immediate(on_store(on_key([](Store& store, const std::string& key) {
      // The pair tells a stored null apart from a key that is not there.
      const Json* value = store.get(key);
      return value ? Json::array({*value, true}) : Json::array({nullptr, false});
    }))));
    add_command("set", core::immediate(on_store([](Store& store, const Json& args) -> ipc::Answer {
      auto key = core::text_argument(args, "key");
      if (!key) return core::refused(key);
      auto value = args.find("value");
      // A missing "value" stores null; Store::set may refuse the change, for one when the file
      // would grow past largest_store.
      return done(store.set(*key, value == args.end() ? Json(nullptr) : *value));
    })));
    add_command("has", core::immediate(on_store(on_key([](Store& store, const std::string& key) {
      return Json(store.get(key) != nullptr);
    }))));
    add_command("delete", core::immediate(on_store(on_key([](Store& store, const std::string& key) {
      // Answers whether the key was there.
      return Json(store.erase(key));
    }))));
    add_command("clear", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      store.clear();
      return nullptr;
    })));
    add_command("reset", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      store.reset();
      return nullptr;
    })));
    add_command("keys", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      Json keys = Json::array();
      // Entries is a std::map, so keys come in byte order, and keys, values and entries list the
      // same order.
      for (const auto& [key, value] : store.entries()) keys.push_back(key);
      return keys;
    })));
    add_command("values", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      Json values = Json::array();
      for (const auto& [key, value] : store.entries()) values.push_back(value->json);
      return values;
    })));
    add_command("entries", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      Json entries = Json::array();
      for (const auto& [key, value] : store.entries()) entries.push_back(Json::array({key, value->json}));
      return entries;
    })));
    add_command("length", core::immediate(on_store([](Store& store, const Json&) -> ipc::Answer {
      return store.entries().size();
    })));
    add_command("reload", core::immediate(on_store([](Store& store, const Json&) { return done(store.reload()); })));
    add_command("save", save_command);
  }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    // The app_data base directory for this application's identifier.
    auto dir = core::resolve_base_directory(context::base_directory_key(context::BaseDirectory::app_data).key,
                                            core::current_user_directories(), runtime.context().config.identifier);
    if (!dir) return std::unexpected(dir.error());
    data_directory_ = std::move(*dir);
    // `load` dereferences this table without a check, so it relies on start having run.
    if (!runtime.handle().resources) runtime.handle().resources = std::make_shared<core::ResourceTable>();
    return {};
  }

  // The application ends: every open store writes what is not written yet.
  void exit(app::Runtime& runtime) override {
    const auto& table = runtime.handle().resources;
    if (!table) return;
    // Stores the page already closed queued their writes when they were destroyed; only the open
    // ones are asked here.
    for (const auto& [path, id] : open_) {
      if (auto resource = table->get<StoreResource>(id)) resource->store->save_if_changed();
    }
    // Waits for every write queued so far, the closed stores' ones included, before the
    // application ends.
    store::wait_for_writes(*disk_);
  }

 private:
  std::expected<store::StoreLocation, Json> located(const Json& args) const {
    auto path = core::text_argument(args, "path");
    if (!path) return core::refused(path);
    auto location = store::locate_store(*path, data_directory_);
    if (!location) return refusal(std::move(location.error()));
    return std::move(*location);
  }

  // An entry whose resource the page has closed is dropped on lookup, so the path can be loaded
  // again.
  std::optional<core::ResourceTable::Id> open_store(const core::ResourceTable& table, const std::string& relative) {
    auto found = open_.find(relative);
    if (found == open_.end()) return std::nullopt;
    if (!table.get<StoreResource>(found->second)) {
      open_.erase(found);
      return std::nullopt;
    }
    return found->second;
  }

  ipc::Answer load(const Json& args, const app::CallContext& call) {
    auto location = located(args);
    if (!location) return std::unexpected(location.error());
    auto options = options_from(args);
    if (!options) return core::refused(options);
    auto& table = *call.runtime.handle().resources;
    // The relative path is the key, so "a/./b.json" and "a/b.json" find the same store.
    std::string relative = location->relative();
    // An open store is returned as it is; the options of this second load are not applied.
    if (auto id = open_store(table, relative)) return Json(*id);
    // open_count first forgets closed stores, so only live ones count; with 16 open, the 17th load
    // is refused.
    if (open_count(table) >= most_open_stores) return refusal(std::string(store::text::too_many_stores) + relative);
    // A store the page closed a moment ago may still be on its way to the file.
    std::erase_if(writing_, [](const auto& entry) { return entry.second.expired(); });
    // A write of this path queued by a closed store may still be pending; waiting on the whole
    // queue makes the read below see it.
    if (writing_.contains(relative)) store::wait_for_writes(*disk_);
    auto store = Store::load(std::move(*location), std::move(*options), disk_);
    if (!store) return refusal(std::move(store.error()));
    // Kept after the store is closed, so a later load of the same path can tell whether its last
    // write has ended.
    writing_[relative] = (*store)->writes();
    auto id = table.add(std::make_shared<StoreResource>(std::move(*store)));
    open_[relative] = id;
    return Json(id);
  }

  // The stores the page has not closed yet; the closed ones are forgotten on the way.
  std::size_t open_count(const core::ResourceTable& table) {
    // Prunes closed resources as a side effect.
    std::erase_if(open_, [&](const auto& entry) { return !table.get<StoreResource>(entry.second); });
    return open_.size();
  }

  // Set by start; empty until then.
  std::string data_directory_;
  // Relative path to resource id; may still hold ids of closed stores until open_store or
  // open_count prunes them.
  std::map<std::string, core::ResourceTable::Id> open_;
  // Relative path to each store's writes handle; expired handles are pruned on the next load.
  std::map<std::string, std::weak_ptr<const int>> writing_;
  // Every store's writes, one after another, so that one store's saves land in the order made.
  std::shared_ptr<fs::DiskQueue> disk_ = std::make_shared<fs::DiskQueue>();
};

}  // namespace

// The plugin's single entry point; each call builds a fresh plugin with its own disk queue and no
// open stores.
std::unique_ptr<app::Plugin> make_store_plugin() { return std::make_unique<StorePlugin>(); }

}  // namespace shell::plugins
