#include "plugins/store/store.h"

#include <glib.h>

#include "plugins/store/store_file.h"

namespace shell::store {

namespace {

std::expected<nlohmann::json, std::string> read_over(const StoreLocation& location, const nlohmann::json& defaults) {
  auto file = read_store_file(location);
  if (!file) return std::unexpected(file.error());
  nlohmann::json values = defaults;
  if (*file) values.update(**file);
  return values;
}

}  // namespace

std::expected<std::unique_ptr<Store>, std::string> Store::load(StoreLocation location, StoreOptions options) {
  auto values = read_over(location, options.defaults);
  if (!values) return std::unexpected(values.error());
  return std::unique_ptr<Store>(new Store(std::move(location), std::move(options), std::move(*values)));
}

Store::Store(StoreLocation location, StoreOptions options, nlohmann::json values)
    : location_(std::move(location)), options_(std::move(options)), values_(std::move(values)) {}

Store::~Store() {
  stop_timer();
  if (auto saved = save_if_changed(); !saved) g_warning("%s", saved.error().c_str());
}

const nlohmann::json* Store::get(const std::string& key) const {
  auto found = values_.find(key);
  return found == values_.end() ? nullptr : &*found;
}

void Store::set(const std::string& key, nlohmann::json value) {
  values_[key] = std::move(value);
  changed();
}

bool Store::erase(const std::string& key) {
  if (values_.erase(key) == 0) return false;
  changed();
  return true;
}

void Store::clear() {
  values_ = nlohmann::json::object();
  changed();
}

void Store::reset() {
  values_ = options_.defaults;
  changed();
}

std::expected<void, std::string> Store::reload() {
  auto values = read_over(location_, options_.defaults);
  if (!values) return std::unexpected(values.error());
  values_ = std::move(*values);
  unsaved_ = false;
  stop_timer();
  return {};
}

std::expected<void, std::string> Store::save() {
  stop_timer();
  auto written = write_store_file(location_, values_);
  if (written) unsaved_ = false;
  return written;
}

std::expected<void, std::string> Store::save_if_changed() {
  if (!unsaved_) return {};
  return save();
}

void Store::changed() {
  unsaved_ = true;
  if (!options_.autosave) return;
  stop_timer();
  timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(options_.autosave->count()), on_timer, this, nullptr);
}

void Store::stop_timer() {
  if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
}

int Store::on_timer(void* self) {
  auto& store = *static_cast<Store*>(self);
  store.timer_ = 0;
  if (auto saved = store.save(); !saved) g_warning("%s", saved.error().c_str());
  return G_SOURCE_REMOVE;
}

}  // namespace shell::store
