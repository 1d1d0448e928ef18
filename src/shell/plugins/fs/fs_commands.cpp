/*
 * Turns each fs command's JSON or byte payload into calls on file_operations and the line reader,
 * and answers through the call's reply. Path commands go through path_call, which resolves an
 * optional baseDir and checks the path against the application's scope before any disk work. Open
 * handles and line readers live in the app's resource table under the page's owner label, capped
 * by room_for_handle, and later commands find them by rid. write and write_file move their bytes
 * and reply into a job on one shared DiskQueue, which answers when the disk work finishes; every
 * other command answers on the calling thread.
 */
#include "plugins/fs/fs_commands.h"

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/arguments.h"
#include "core/resource_table.h"
#include "plugins/fs/checked_path.h"
#include "plugins/fs/disk_queue.h"
#include "plugins/fs/file_operations.h"
#include "plugins/fs/file_resources.h"
#include "plugins/fs/fs_options.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {
namespace {

using Json = nlohmann::json;
using Outcome = std::expected<Json, std::string>;

// The arguments of a command about one path: the path checked, and its options object.
struct PathCall {
  CheckedPath path;
  Json options;
};

// The base directory is resolved only when the options name one, so a path with no baseDir reaches
// checked_path with no base; each failing step returns its own sentence unchanged.
std::expected<PathCall, std::string> path_call(const AppHandle& app, const Json& args,
                                               const BaseDirectoryResolver& resolve) {
  auto path = core::text_argument(args, "path");
  if (!path) return std::unexpected(path.error());
  // A missing options member becomes JSON null, which the option readers take as all defaults.
  Json options = args.contains("options") ? args.at("options") : Json();
  auto key = base_directory_key(options);
  if (!key) return std::unexpected(key.error());
  std::optional<std::string> base;
  if (*key) {
    auto directory = resolve(**key);
    if (!directory) return std::unexpected(directory.error());
    base = std::move(*directory);
  }
  auto checked = checked_path(app.fs_scope, std::move(*path), base);
  if (!checked) return std::unexpected(checked.error());
  return PathCall{std::move(*checked), std::move(options)};
}

// The JSON arguments sent beside a byte payload, and the bytes.
struct ByteCall {
  // Both members refer into the CommandCall, so a ByteCall must not outlive the call it came from.
  const Json& args;
  ipc::SegmentedBytes& bytes;
};

std::expected<ByteCall, std::string> byte_call(ipc::CommandCall& call) {
  auto* bytes = std::get_if<ipc::SegmentedBytes>(&call.payload);
  // Byte commands carry their JSON arguments in byte_args, because the payload holds the bytes; a
  // call lacking either is refused before anything else is read.
  if (!bytes || !call.byte_args.is_object()) return std::unexpected(std::string(text::bytes_missing));
  return ByteCall{call.byte_args, *bytes};
}

void answer(ipc::CommandCall& call, Outcome outcome) {
  if (outcome) call.reply.resolve(std::move(*outcome));
  else call.reply.reject(Json(std::move(outcome.error())));
}

// Null until the resources module has started; every command that needs the table checks for that.
core::ResourceTable* resources(const ipc::CommandCall& call) { return call.app.resources.get(); }

// Handles and line readers one page may hold at once. Each holds a descriptor, and some stay free
// below the process's limit, so that stores, the save transaction, the engine and the dialogs
// can always open theirs whatever the page holds.
constexpr std::size_t handles_per_page = 4096;
constexpr rlim_t descriptors_in_reserve = 512;

// The per-page cap is the smaller of handles_per_page and what the descriptor limit leaves above
// the reserve. A soft limit of 1024 gives 512, and 65536 gives 4096. A limit of 512 or less gives
// 0, so no handle can be opened. An unreadable or unlimited limit gives 4096.
std::size_t handle_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return handles_per_page;
  if (limit.rlim_cur <= descriptors_in_reserve) return 0;
  return std::min<std::size_t>(handles_per_page, static_cast<std::size_t>(limit.rlim_cur - descriptors_in_reserve));
}

// The sentence that refuses one more handle, once the page holds as many as it may.
std::expected<void, std::string> room_for_handle(const core::ResourceTable& table, std::string_view owner,
                                                 const CheckedPath& path) {
  // Computed once, on the first call, so a later change of the process's limit does not move the
  // cap.
  static const std::size_t limit = handle_limit();
  // Counts everything the table holds for this owner, so file handles and line readers share one
  // cap; the check runs before the file is opened, so a refusal costs no descriptor.
  if (table.count_owned_by(owner) < limit) return {};
  return std::unexpected(std::string(text::cannot_open) + path.sent + ": " + std::string(text::too_many_handles) +
                         std::to_string(limit));
}

template <typename T>
std::shared_ptr<T> resource(const ipc::CommandCall& call, const Json& args, std::string_view missing,
                            std::string& error) {
  auto rid = core::id_argument(args, "rid");
  if (!rid) {
    error = rid.error();
    return nullptr;
  }
  auto* table = resources(call);
  // A missing table and an unknown rid give the same sentence: the missing prefix followed by the
  // rid.
  auto found = table ? table->get<T>(*rid) : nullptr;
  if (!found) error = std::string(missing) + std::to_string(*rid);
  return found;
}

// A command whose arguments are one JSON object about one path.
template <typename Run>
FsCommand on_path(BaseDirectoryResolver resolve, Run run) {
  return [resolve = std::move(resolve), run = std::move(run)](ipc::CommandCall& call, std::string_view owner) {
    auto args = core::argument_object(call.payload);
    // Each step answers with its own failure and stops there, so the call is answered exactly
    // once.
    if (!args) return answer(call, std::unexpected(args.error()));
    auto target = path_call(call.app, *args, resolve);
    if (!target) return answer(call, std::unexpected(target.error()));
    answer(call, run(call, *target, owner));
  };
}

Outcome exists_command(ipc::CommandCall&, const PathCall& target, std::string_view) {
  auto found = path_exists(target.path);
  if (!found) return std::unexpected(found.error());
  return Json(*found);
}

Outcome mkdir_command(ipc::CommandCall&, const PathCall& target, std::string_view) {
  auto options = mkdir_options(target.options);
  if (!options) return std::unexpected(options.error());
  if (auto made = make_directory(target.path, *options); !made) return std::unexpected(made.error());
  return Json(nullptr);
}

Outcome open_command(ipc::CommandCall& call, const PathCall& target, std::string_view owner) {
  auto options = open_options(target.options);
  // Options are checked before the handle cap, so a malformed options object is reported even when
  // the page is at its cap.
  if (!options) return std::unexpected(options.error());
  auto* table = resources(call);
  if (!table) return std::unexpected(std::string(text::no_resources));
  if (auto room = room_for_handle(*table, owner, target.path); !room) return std::unexpected(room.error());
  auto opened = open_file(target.path, *options);
  if (!opened) return std::unexpected(opened.error());
  // The answer is the rid the table gives; recording the handle under the page's owner is what
  // lets room_for_handle count it.
  return Json(table->add(std::make_shared<FileHandleResource>(std::move(*opened), target.path.sent), std::string(owner)));
}

Outcome read_dir_command(ipc::CommandCall&, const PathCall& target, std::string_view) {
  auto entries = list_directory(target.path);
  if (!entries) return std::unexpected(entries.error());
  Json list = Json::array();
  for (auto& entry : *entries) {
    // entry.name is moved out, as the entries vector is discarded after this loop.
    list.push_back({{"name", std::move(entry.name)},
                    {"isDirectory", entry.is_directory},
                    {"isFile", entry.is_file},
                    {"isSymlink", entry.is_symlink}});
  }
  return list;
}

// Takes no options beyond baseDir; the reader opens the file at once, so open errors come back
// here rather than from the first next.
Outcome read_text_file_lines_command(ipc::CommandCall& call, const PathCall& target, std::string_view owner) {
  auto* table = resources(call);
  if (!table) return std::unexpected(std::string(text::no_resources));
  if (auto room = room_for_handle(*table, owner, target.path); !room) return std::unexpected(room.error());
  auto reader = LineReader::open(target.path);
  if (!reader) return std::unexpected(reader.error());
  return Json(table->add(std::make_shared<LineReaderResource>(std::move(*reader)), std::string(owner)));
}

void read_text_file_lines_next_command(ipc::CommandCall& call, std::string_view) {
  auto args = core::argument_object(call.payload);
  if (!args) return answer(call, std::unexpected(args.error()));
  std::string error;
  auto reader = resource<LineReaderResource>(call, *args, text::no_line_reader, error);
  if (!reader) return answer(call, std::unexpected(error));
  auto batch = reader->reader.next();
  if (!batch) return answer(call, std::unexpected(batch.error()));
  // Bytes, not JSON: one long line costs its own size once, not six times over.
  std::size_t size = 1;
  for (const auto& line : batch->lines) size += line.size() + 1;
  ipc::Bytes bytes;
  bytes.reserve(size);
  bytes.push_back(batch->done ? 1 : 0);
  for (const auto& line : batch->lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\n');
  }
  // Frees the batch's lines before the reply goes out, so only the byte copy is held from here on.
  batch->lines = {};
  call.reply.resolve(std::move(bytes));
}

// The page's side reads the file itself, straight into its buffer; text is checked first.
template <Done<ipc::FileBytes> (*open)(const CheckedPath&)>
void read_command(ipc::CommandCall& call, const BaseDirectoryResolver& resolve) {
  auto args = core::argument_object(call.payload);
  if (!args) return answer(call, std::unexpected(args.error()));
  auto target = path_call(call.app, *args, resolve);
  if (!target) return answer(call, std::unexpected(target.error()));
  // open is open_for_reading or open_text_for_reading, chosen at compile time; the size cap and,
  // for text, the UTF-8 check happen inside it, and the page reads the bytes through the FileBytes
  // answer.
  auto file = open(target->path);
  if (!file) return answer(call, std::unexpected(file.error()));
  call.reply.resolve(std::move(*file));
}

// The answer comes from the disk queue once the bytes are on their way to the disk; the reply
// channel delivers it on the page's thread. The job holds the handle, so a close meanwhile
// leaves its descriptor open until the write is done.
void write_command(ipc::CommandCall& call, DiskQueue& disk) {
  auto sent = byte_call(call);
  if (!sent) return answer(call, std::unexpected(sent.error()));
  std::string error;
  auto handle = resource<FileHandleResource>(call, sent->args, text::no_file_handle, error);
  if (!handle) return answer(call, std::unexpected(error));
  // A handle opened read-only is refused here, before any job is queued.
  if (!handle->file.writable) return answer(call, std::unexpected(std::string(text::handle_not_writable) + handle->path));
  // The bytes are moved out of the call's payload and the reply out of the call, so after this
  // line only the job can answer.
  disk.run([handle = std::move(handle), bytes = std::move(sent->bytes), reply = std::move(call.reply)]() mutable {
    auto written = write_all(handle->file.fd.get(), bytes, handle->path);
    // The flush-behind count grows by the whole payload only once every byte is written; a failed
    // write skips it.
    if (written) written = flush_behind(handle->file, bytes.size(), handle->path);
    if (!written) return reply.reject(Json(std::move(written.error())));
    // The answer is the full payload size, because write_all either writes every byte or fails.
    reply.resolve(Json(bytes.size()));
  });
}

void write_file_command(ipc::CommandCall& call, const BaseDirectoryResolver& resolve, DiskQueue& disk) {
  auto sent = byte_call(call);
  if (!sent) return answer(call, std::unexpected(sent.error()));
  auto target = path_call(call.app, sent->args, resolve);
  if (!target) return answer(call, std::unexpected(target.error()));
  auto options = write_file_options(target->options);
  if (!options) return answer(call, std::unexpected(options.error()));
  // The path and a copy of the options travel with the job, so once it is queued it needs nothing
  // from the call.
  disk.run([path = std::move(target->path), options = *options, bytes = std::move(sent->bytes),
            reply = std::move(call.reply)]() mutable {
    auto written = write_whole_file(path, bytes, options);
    if (!written) return reply.reject(Json(std::move(written.error())));
    reply.resolve(Json(nullptr));
  });
}

}  // namespace

std::map<std::string, FsCommand, std::less<>> fs_commands(BaseDirectoryResolver resolve) {
  std::map<std::string, FsCommand, std::less<>> commands;
  commands.emplace("exists", on_path(resolve, exists_command));
  commands.emplace("mkdir", on_path(resolve, mkdir_command));
  commands.emplace("open", on_path(resolve, open_command));
  commands.emplace("read_dir", on_path(resolve, read_dir_command));
  commands.emplace("read_text_file",
                   [resolve](ipc::CommandCall& call, std::string_view) { read_command<open_text_for_reading>(call, resolve); });
  commands.emplace("read_text_file_lines", on_path(resolve, read_text_file_lines_command));
  // Needs no resolver, as it finds its reader by rid.
  commands.emplace("read_text_file_lines_next", read_text_file_lines_next_command);
  commands.emplace("read_file",
                   [resolve](ipc::CommandCall& call, std::string_view) { read_command<open_for_reading>(call, resolve); });
  // One queue serves both write and write_file; every command that holds a copy of the shared
  // pointer keeps the queue alive.
  auto disk = std::make_shared<DiskQueue>();
  commands.emplace("write", [disk](ipc::CommandCall& call, std::string_view) { write_command(call, *disk); });
  commands.emplace("write_file",
                   [resolve, disk](ipc::CommandCall& call, std::string_view) { write_file_command(call, resolve, *disk); });
  return commands;
}

}  // namespace shell::fs
