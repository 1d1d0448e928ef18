#pragma once
// Most core commands answer at once from their arguments: this turns such a function into a
// shell command that reads the argument object, runs it and answers the page exactly once.

#include <functional>
#include <variant>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/plugin.h"
#include "core/arguments.h"

namespace shell::core {

using ImmediateCommand = std::function<ipc::Answer(const nlohmann::json& args, const app::CallContext& context)>;

[[nodiscard]] inline app::Command immediate(ImmediateCommand run) {
  return [run = std::move(run)](ipc::CommandCall& call, const app::CallContext& context) {
    auto args = argument_object(call.payload);
    if (!args) return call.reply.reject(args.error());
    auto answer = run(*args, context);
    if (!answer) return call.reply.reject(std::move(answer.error()));
    std::visit([&call](auto& value) { call.reply.resolve(std::move(value)); }, *answer);
  };
}

// Lifts a parse failure into the page's rejection.
template <typename T>
[[nodiscard]] std::unexpected<nlohmann::json> refused(const Parsed<T>& parsed) {
  return std::unexpected(nlohmann::json(parsed.error()));
}

}  // namespace shell::core
