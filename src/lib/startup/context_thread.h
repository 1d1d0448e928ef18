#pragma once
// Start-up's context step: build the application context on a thread of its own with an 8 MiB
// stack, and end the process with status 101 when that fails.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "startup/context_builder.h"

namespace app_lib {

inline constexpr std::size_t context_thread_stack_size = 8u * 1024u * 1024u;
inline constexpr const char* context_thread_name = "gen-context";
inline constexpr int context_failure_status = 101;

// Runs `job` on a new joinable thread with exactly `stack_size` bytes of stack and waits for it.
// The error is the system's description when the thread cannot be created.
[[nodiscard]] std::expected<void, std::string> run_on_thread(const std::function<void()>& job,
                                                             std::size_t stack_size, const char* name);

using ContextBuild = std::function<std::expected<context::ApplicationContext, context::BuildFailure>()>;

// Runs `build` on the context thread and returns its context. If the thread cannot be created, or
// the build fails, writes the reports to standard error and ends the process with status 101.
[[nodiscard]] context::ApplicationContext build_context_or_exit(const ContextBuild& build);

// The same with the product's builder, context::build_application_context.
[[nodiscard]] context::ApplicationContext build_context_or_exit();

}  // namespace app_lib
