#pragma once
// A file tree with the fs commands over a runtime scope of its own. Commands are called the way
// the shell calls them; a call waits for its answer, which the disk work gives on its own thread.

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/resource_table.h"
#include "file_tree.h"
#include "fs_scope/runtime_scope.h"
#include "plugins/fs/fs_commands.h"

namespace shell::fs::testing {

using Json = nlohmann::json;
// An answer with a byte reply shown as JSON binary, so tests compare both kinds alike.
using Answered = std::expected<Json, Json>;

class FsFixture : public FileTree {
 protected:
  FsFixture() {
    app.fs_scope = std::make_shared<RuntimeScope>();
    app.resources = std::make_shared<core::ResourceTable>();
    commands = fs_commands([this](std::string_view key) -> std::expected<std::string, std::string> {
      if (key == "home") return at("home");
      if (key == "temp") return at("tmp");
      return std::unexpected("unknown base directory: " + std::string(key));
    });
  }
  Answered call(std::string_view command, Json args, std::string_view owner = "main") {
    return run(command, ipc::Payload(std::move(args)), nullptr, owner);
  }
  Answered call_with_bytes(std::string_view command, Json args, std::string_view bytes) {
    return run(command, ipc::Payload(ipc::SegmentedBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))), std::move(args), "main");
  }
  // The sentence of a rejection, or "ok" for success.
  std::string outcome(const Answered& answer) { return answer ? "ok" : answer.error().get<std::string>(); }

  static std::string bytes_of(const Answered& answer) {
    if (!answer || !answer->is_binary()) return "<no bytes>";
    const auto& bytes = answer->get_binary();
    return std::string(bytes.begin(), bytes.end());
  }

  AppHandle app;
  std::map<std::string, FsCommand, std::less<>> commands;

 protected:
  // Hands a byte call over without waiting for its answer.
  std::future<ipc::Answer> start(std::string_view command, ipc::SegmentedBytes bytes, Json byte_args) {
    return begin(command, ipc::Payload(std::move(bytes)), std::move(byte_args), "main");
  }
  static Answered wait(std::string_view command, std::future<ipc::Answer>& answered) {
    auto answer = wait_raw(command, answered);
    if (!answer) return std::unexpected(Json("no answer"));
    if (!*answer) return std::unexpected(answer->error());
    if (auto* bytes = std::get_if<ipc::Bytes>(&**answer)) return Json::binary(*bytes);
    if (auto* file = std::get_if<ipc::FileBytes>(&**answer)) return Json::binary(read_answered(*file));
    return std::get<Json>(**answer);
  }
  // The answer as the command gave it, for tests of what the page's side receives.
  std::optional<ipc::Answer> raw_answer(std::string_view command, ipc::Payload payload, Json byte_args = nullptr,
                                        std::string_view owner = "main") {
    auto answered = begin(command, std::move(payload), std::move(byte_args), owner);
    return wait_raw(command, answered);
  }
  // Up to `file.size` bytes of an answered file, read the way the page's side reads them.
  static ipc::Bytes read_answered(const ipc::FileBytes& file) {
    ipc::Bytes bytes(file.size);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      ssize_t got = pread(file.fd.get(), bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
  }

 private:
  std::future<ipc::Answer> begin(std::string_view command, ipc::Payload payload, Json byte_args, std::string_view owner) {
    auto promised = std::make_shared<std::promise<ipc::Answer>>();
    auto answered = promised->get_future();
    ipc::CommandCall request{"plugin:fs|" + std::string(command), std::move(payload),
                             ipc::ReplyChannel([promised](ipc::Answer a) { promised->set_value(std::move(a)); }), app,
                             std::move(byte_args)};
    auto found = commands.find(command);
    if (found == commands.end()) {
      ADD_FAILURE() << "no command " << command;
      return {};
    }
    found->second(request, owner);
    return answered;
  }
  static std::optional<ipc::Answer> wait_raw(std::string_view command, std::future<ipc::Answer>& answered) {
    if (!answered.valid() || answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << command << " did not answer";
      return std::nullopt;
    }
    return answered.get();
  }
  Answered run(std::string_view command, ipc::Payload payload, Json byte_args, std::string_view owner) {
    auto answered = begin(command, std::move(payload), std::move(byte_args), owner);
    return wait(command, answered);
  }
};

}  // namespace shell::fs::testing
