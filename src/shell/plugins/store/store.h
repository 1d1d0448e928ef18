#pragma once
// One key-value store: its values in memory, the defaults it was loaded with, and its file below
// the data directory. Changes are written on `save`, after the autosave pause once the changes
// stop (a timer on the main loop, restarted by every change), and when the store goes. Writing,
// the JSON text included, runs on the disk queue, never on the main loop; the write takes the
// values of the last save made before it starts, and the store copies its map of entries (never
// the values) only when it changes while a write still holds them. Each change counts what it adds to the file, so a change that
// would make the file larger than `largest_store` is refused before it is made.

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugins/fs/disk_queue.h"
#include "plugins/store/store_location.h"
#include "plugins/store/store_values.h"

namespace shell::store {

struct StoreOptions {
  nlohmann::json defaults = nlohmann::json::object();
  std::optional<std::chrono::milliseconds> autosave = std::chrono::milliseconds(100);  // nullopt: off
};

// The end of a write, called on the disk thread.
using Written = std::move_only_function<void(std::expected<void, std::string>)>;

class Store {
 public:
  // The file's values over the defaults; the defaults alone when there is no file yet. A file that
  // is not a JSON object fails the load and is left as it is.
  [[nodiscard]] static std::expected<std::unique_ptr<Store>, std::string> load(StoreLocation location,
                                                                             StoreOptions options,
                                                                             std::shared_ptr<fs::DiskQueue> disk);
  // Queues the write of what is not written yet, whose failure goes to the log, as nobody is left
  // to answer; the values are let go on the disk thread.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  [[nodiscard]] const StoreLocation& location() const { return location_; }
  [[nodiscard]] const Entries& entries() const { return *entries_; }
  [[nodiscard]] const nlohmann::json* get(std::string_view key) const;
  // The bytes of the store's file.
  [[nodiscard]] std::size_t size() const { return size_; }

  std::expected<void, std::string> set(const std::string& key, nlohmann::json value);
  bool erase(std::string_view key);  // false when the key was not there
  void clear();
  void reset();  // back to the defaults

  // Reads the file again (over the defaults), after the writes in flight; on failure the values
  // stay as they were.
  std::expected<void, std::string> reload();
  // Queues a write of the values as they are now; `written`, if given, hears how it went. Saves
  // made while this store's write waits for the disk join it: it writes the newest values.
  void save(Written written = nullptr);
  // Queues a write only when something changed since the last write or read, or the last write failed.
  void save_if_changed();
  [[nodiscard]] bool has_unsaved_changes() const { return unsaved_ || failed_->load(); }
  // Alive while a write of this store is queued or running, the last one queued when it goes too.
  [[nodiscard]] std::weak_ptr<const int> writes() const { return writing_; }

 private:
  Store(StoreLocation location, StoreOptions options, Entries defaults, Entries values, std::size_t size,
        std::shared_ptr<fs::DiskQueue> disk);
  // The next write of this store, as it takes shape until the disk thread starts it.
  struct NextWrite {
    std::mutex mutex;
    std::shared_ptr<const Entries> entries;
    std::size_t size = 0;
    std::vector<Written> waiting;
    bool queued = false;
  };

  Entries& own_entries();
  void queue_write(Written written);
  void let_go();
  void changed();
  void stop_timer();
  static int on_timer(void* self);

  StoreLocation location_;
  StoreOptions options_;
  Entries defaults_;
  std::size_t defaults_size_;
  std::shared_ptr<Entries> entries_;
  std::size_t size_;
  std::shared_ptr<fs::DiskQueue> disk_;
  std::shared_ptr<std::atomic<bool>> failed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const int> writing_ = std::make_shared<const int>(0);
  std::shared_ptr<NextWrite> next_ = std::make_shared<NextWrite>();
  bool unsaved_ = false;
  unsigned timer_ = 0;
};

// Returns once every write queued before it has ended.
void wait_for_writes(fs::DiskQueue& disk);

}  // namespace shell::store
