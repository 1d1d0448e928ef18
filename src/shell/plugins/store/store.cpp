/*
 * Keeps a store's JSON entries in a shared, copy-on-write map, with the serialized size of each
 * value, and keeps the whole within largest_store. Each change marks the store unsaved and, with
 * autosave, restarts a GLib timer. Writes run as jobs on a disk queue that takes the newest
 * entries when it starts, so bursts of saves collapse into one write. On destruction, unsaved
 * changes are queued and the map is freed on the disk thread.
 */
#include "plugins/store/store.h"

#include <malloc.h>

#include <future>

#include <glib.h>

#include "plugins/store/store_file.h"
#include "plugins/store/texts.h"

namespace shell::store {

namespace {

using Json = nlohmann::json;

// After a store this large is written or let go, the freed memory goes back to the system.
constexpr std::size_t trimmed_from = std::size_t{1} << 20;

// A value entries_of cannot take surfaces as a JSON exception; it becomes an error that names the
// store's location.
std::expected<Entries, std::string> entries_from(Json object, const StoreLocation& location) {
  try {
    return entries_of(std::move(object));
  } catch (const Json::exception&) {
    return std::unexpected(std::string(text::unserializable) + location.full());
  }
}

// The file's entries over the defaults, and the size of the whole.
std::expected<std::pair<Entries, std::size_t>, std::string> read_over(const StoreLocation& location,
                                                                     const Entries& defaults) {
  auto file = read_store_file(location);
  if (!file) return std::unexpected(file.error());
  Entries values = defaults;
  if (*file) {
    auto read = entries_from(std::move(**file), location);
    if (!read) return std::unexpected(read.error());
    // A file value replaces the default of the same key, and defaults the file lacks stay.
    for (auto& [key, value] : *read) values.insert_or_assign(key, std::move(value));
  }
  // The size is taken over the merged entries, so defaults count toward largest_store as well.
  const std::size_t size = file_size(values);
  if (size > largest_store) return std::unexpected(std::string(text::store_too_large) + location.full());
  return std::pair(std::move(values), size);
}

}  // namespace

std::expected<std::unique_ptr<Store>, std::string> Store::load(StoreLocation location, StoreOptions options,
                                                               std::shared_ptr<fs::DiskQueue> disk) {
  // The defaults are parsed once here and kept for reset and reload.
  auto defaults = entries_from(std::move(options.defaults), location);
  if (!defaults) return std::unexpected(defaults.error());
  auto values = read_over(location, *defaults);
  if (!values) return std::unexpected(values.error());
  auto& [entries, size] = *values;
  return std::unique_ptr<Store>(
      new Store(std::move(location), std::move(options), std::move(*defaults), std::move(entries), size, std::move(disk)));
}

Store::Store(StoreLocation location, StoreOptions options, Entries defaults, Entries values, std::size_t size,
             std::shared_ptr<fs::DiskQueue> disk)
    : location_(std::move(location)),
      options_(std::move(options)),
      defaults_(std::move(defaults)),
      defaults_size_(file_size(defaults_)),
      entries_(std::make_shared<Entries>(std::move(values))),
      size_(size),
      disk_(std::move(disk)) {}

Store::~Store() {
  stop_timer();
  // The queued job holds its own copies of the location and the shared state, so it can finish
  // after this Store is gone.
  if (has_unsaved_changes()) queue_write(nullptr);
  // This runs after queue_write has taken its own reference, so the pending write still sees the
  // entries that let_go gives up.
  let_go();
}

const Json* Store::get(std::string_view key) const {
  auto found = entries_->find(key);
  return found == entries_->end() ? nullptr : &found->second->json;
}

std::expected<void, std::string> Store::set(const std::string& key, Json value) {
  std::size_t added = 0;
  try {
    added = entry_size(key, value);
  } catch (const Json::exception&) {
    return std::unexpected(std::string(text::unserializable) + location_.full());
  }
  auto found = entries_->find(key);
  const std::size_t removed = found == entries_->end() ? 0 : found->second->size;
  // For example, with size_ at 100, replacing a 10-byte entry with a 30-byte one gives 120; if
  // that is above the limit, the call is refused and nothing changes.
  if (size_ - removed + added > largest_store)
    return std::unexpected(std::string(text::store_too_large) + location_.full());
  own_entries().insert_or_assign(key, std::make_shared<const StoredValue>(StoredValue{std::move(value), added}));
  size_ = size_ - removed + added;
  changed();
  return {};
}

bool Store::erase(std::string_view key) {
  auto found = entries_->find(key);
  if (found == entries_->end()) return false;
  size_ -= found->second->size;
  auto& entries = own_entries();
  // The key is looked up again because own_entries may have replaced the map, which leaves found
  // pointing into the old copy.
  entries.erase(entries.find(key));
  changed();
  return true;
}

void Store::clear() {
  // A fresh map is made rather than clearing in place, so a write that still holds the old map is
  // untouched.
  entries_ = std::make_shared<Entries>();
  size_ = empty_file_size;
  changed();
}

void Store::reset() {
  entries_ = std::make_shared<Entries>(defaults_);
  size_ = defaults_size_;
  changed();
}

std::expected<void, std::string> Store::reload() {
  // A count above one means a queued or running job still holds writing, so the read waits until
  // the file is final.
  if (writing_.use_count() > 1) wait_for_writes(*disk_);
  auto values = read_over(location_, defaults_);
  if (!values) return std::unexpected(values.error());
  entries_ = std::make_shared<Entries>(std::move(values->first));
  size_ = values->second;
  // The entries now match the file, so nothing is unsaved and any pending autosave is dropped.
  unsaved_ = false;
  stop_timer();
  return {};
}

void Store::save(Written written) {
  stop_timer();
  unsaved_ = false;
  queue_write(std::move(written));
}

void Store::save_if_changed() {
  if (has_unsaved_changes()) save();
}

// A write on the disk thread may still read the entries: they are copied then, and the copy shares
// the values. Once the write has let them go, the acquire fence orders its reads before our change.
Entries& Store::own_entries() {
  if (entries_.use_count() != 1) {
    entries_ = std::make_shared<Entries>(*entries_);
  } else {
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *entries_;
}

// The job takes the newest entries when it starts and lets them go on the disk thread, so that
// freeing a large store never holds up the main loop either.
void Store::queue_write(Written written) {
  {
    std::lock_guard lock(next_->mutex);
    next_->entries = entries_;
    next_->size = size_;
    if (written) next_->waiting.push_back(std::move(written));
    // A job that is queued but not yet started takes these entries and callbacks. For example,
    // three saves before it runs write the file once, with the third save's entries, and every
    // callback gets that one result.
    if (std::exchange(next_->queued, true)) return;
  }
  disk_->run([location = location_, next = next_, writing = writing_, failed = failed_]() mutable {
    std::shared_ptr<const Entries> entries;
    std::size_t size = 0;
    std::vector<Written> waiting;
    {
      std::lock_guard lock(next->mutex);
      entries = std::move(next->entries);
      size = next->size;
      waiting = std::move(next->waiting);
      // queued is cleared under the lock, so a save made after this point queues a job of its own.
      next->queued = false;
    }
    auto result = write_store_file(location, file_text(*entries, size));
    failed->store(!result);
    // Dropping writing ends this write for reload's count; dropping entries lets own_entries
    // change the map in place again.
    writing.reset();
    entries.reset();
    if (size >= trimmed_from) malloc_trim(0);
    // A failure with no callback to receive it is only logged.
    if (waiting.empty() && !result) g_warning("%s", result.error().c_str());
    for (auto& written : waiting) written(result);
  });
}

void Store::let_go() {
  disk_->run([entries = std::shared_ptr<const Entries>(std::move(entries_)), size = size_]() mutable {
    entries.reset();
    if (size >= trimmed_from) malloc_trim(0);
  });
}

void Store::changed() {
  unsaved_ = true;
  if (!options_.autosave) return;
  stop_timer();
  // g_timeout_add_full takes the count as milliseconds. Each change restarts the timer, so with
  // 500 and changes at 0 ms and 300 ms, the store saves once, at 800 ms.
  timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(options_.autosave->count()), on_timer, this, nullptr);
}

void Store::stop_timer() {
  if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
}

int Store::on_timer(void* self) {
  auto& store = *static_cast<Store*>(self);
  // timer_ is zeroed before save calls stop_timer, so the source now running is not removed twice;
  // returning G_SOURCE_REMOVE ends it.
  store.timer_ = 0;
  store.save();
  return G_SOURCE_REMOVE;
}

// Queues an empty job and blocks the caller until the disk thread has run it.
void wait_for_writes(fs::DiskQueue& disk) {
  std::promise<void> done;
  auto ended = done.get_future();
  disk.run([&done] { done.set_value(); });
  ended.wait();
}

}  // namespace shell::store
