#pragma once
// One key-value store: its values in memory, the defaults it was loaded with, and its file below
// the data directory. Changes are written on `save`, after the autosave pause once the changes
// stop (a timer on the main loop, restarted by every change), and when the store goes.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "plugins/store/store_location.h"

namespace shell::store {

struct StoreOptions {
  nlohmann::json defaults = nlohmann::json::object();
  std::optional<std::chrono::milliseconds> autosave = std::chrono::milliseconds(100);  // nullopt: off
};

class Store {
 public:
  // The file's values over the defaults; the defaults alone when there is no file yet. A file that
  // is not a JSON object fails the load and is left as it is.
  [[nodiscard]] static std::expected<std::unique_ptr<Store>, std::string> load(StoreLocation location,
                                                                             StoreOptions options);
  // Writes what is not written yet; a failure goes to the log, as nobody is left to answer.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  [[nodiscard]] const StoreLocation& location() const { return location_; }
  [[nodiscard]] const nlohmann::json& values() const { return values_; }
  [[nodiscard]] const nlohmann::json* get(const std::string& key) const;

  void set(const std::string& key, nlohmann::json value);
  bool erase(const std::string& key);  // false when the key was not there
  void clear();
  void reset();  // back to the defaults

  // Reads the file again (over the defaults); on failure the values stay as they were.
  std::expected<void, std::string> reload();
  std::expected<void, std::string> save();
  // Saves only when something changed since the last write or read.
  std::expected<void, std::string> save_if_changed();
  [[nodiscard]] bool has_unsaved_changes() const { return unsaved_; }

 private:
  Store(StoreLocation location, StoreOptions options, nlohmann::json values);
  void changed();
  void stop_timer();
  static int on_timer(void* self);

  StoreLocation location_;
  StoreOptions options_;
  nlohmann::json values_;
  bool unsaved_ = false;
  unsigned timer_ = 0;
};

}  // namespace shell::store
