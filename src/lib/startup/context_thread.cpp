/*
 * Runs a job on a new joinable pthread with a chosen stack size and name, and waits for it to
 * finish. build_context_or_exit uses this to run the context build: a lambda stores the build's
 * result in a local optional, and the thread is joined before that optional is read. If the thread
 * cannot start, or the build returns a failure, it writes the reports to standard error and ends
 * the process with std::_Exit. The ThreadJob and the job live in the caller's frame, and the
 * thread may use them only because the caller joins before returning.
 */
#include "startup/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace app_lib {
namespace {

constexpr std::string_view thread_failed = "unable to create thread with 8MiB stack";
constexpr std::string_view context_failed = "the generated application context failed during its creation";

struct ThreadJob {
  const std::function<void()>* job;
  const char* name;
};

// The argument points at the ThreadJob in run_on_thread's frame; that frame outlives the thread
// only because run_on_thread joins before it returns.
void* thread_main(void* argument) {
  const auto& thread = *static_cast<ThreadJob*>(argument);
  // Named from inside, before the job runs, so the name holds for all of it. The name only helps
  // debuggers; a name the system refuses changes nothing.
  pthread_setname_np(pthread_self(), thread.name);
  (*thread.job)();
  return nullptr;
}

void write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

std::expected<void, std::string> run_on_thread(const std::function<void()>& job, std::size_t stack_size,
                                               const char* name) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(std::strerror(error));
  // A failed stack-size setting skips pthread_create, so `error` always holds the first failure;
  // std::strerror turns that code into the returned text.
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  ThreadJob argument{&job, name};
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &argument);
  // The attributes are destroyed on both paths; a created thread no longer needs them.
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(std::strerror(error));
  // The join keeps `argument` and `job` alive for the thread's whole run, and makes the job's
  // writes visible to the caller.
  pthread_join(thread, nullptr);
  return {};
}

context::ApplicationContext build_context_or_exit(const ContextBuild& build) {
  // The optional stays empty until the job runs on the thread, so the result type needs no default
  // constructor.
  std::optional<std::expected<context::ApplicationContext, context::BuildFailure>> built;
  const std::function<void()> job = [&] { built.emplace(build()); };

  if (auto ran = run_on_thread(job, context_thread_stack_size, context_thread_name); !ran) {
    std::string report = "failed to start the context thread: ";
    report.append(thread_failed).append(": ").append(ran.error());
    // write_line flushes standard error itself, because std::_Exit ends the process without
    // flushing stdio or running atexit handlers.
    write_line(report);
    std::_Exit(context_failure_status);
  }
  // The thread was created and joined, so the job has run and `built` is engaged; only the build's
  // own result can still be an error.
  if (!built->has_value()) {
    std::string report = "thread '";
    // For example: "thread 'gen-context' failed: " followed by the failure's report text.
    report.append(context_thread_name).append("' failed: ").append(built->error().report());
    write_line(report);
    write_line(context_failed);
    std::_Exit(context_failure_status);
  }
  return std::move(**built);
}

context::ApplicationContext build_context_or_exit() {
  return build_context_or_exit([] { return context::build_application_context(); });
}

}  // namespace app_lib
