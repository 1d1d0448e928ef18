#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/application.h"
#include "app_lib.h"
#include "context/application_context.h"
#include "dispatcher/dispatcher.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/single_instance/single_instance_plugin.h"
#include "second_launch/second_launch.h"
#include "startup/context_thread.h"

namespace app_lib {

void run() { run(RunOverrides{}); }

void run(RunOverrides overrides) {
  // A large buffer (a long line, a big store) goes back to the system when it is freed. Left to
  // itself the allocator raises this threshold after the first large free and keeps the next
  // ones; below it, the save road's chunks keep being reused.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  shell::app::Builder builder;
  builder.plugin(shell::plugins::make_deep_link_plugin())
      .plugin(shell::plugins::make_fs_plugin())
      .plugin(shell::plugins::make_dialog_plugin())
      .plugin(shell::plugins::make_store_plugin())
      .plugin(shell::plugins::make_opener_plugin(true))
      .plugin(shell::plugins::make_single_instance_plugin(report_second_launch))
      .setup([](shell::app::Runtime&) -> std::expected<void, std::string> { return {}; })
      .invoke_handler(overrides.ipc_handler ? std::move(overrides.ipc_handler) : shell::ipc::IpcHandler(dispatch_host_command));

  context::ApplicationContext context =
      overrides.build_context ? build_context_or_exit(overrides.build_context) : build_context_or_exit();
  if (overrides.assets) context.assets = overrides.assets;

  auto ran = std::move(builder).run(std::move(context));
  if (!ran) {
    std::fprintf(stderr, "error while running the application: %s\n", ran.error().c_str());
    std::exit(context_failure_status);
  }
  // The event loop has ended and the plugins' exit handling has run. The engine's threads are
  // still alive, so the process ends here rather than unwinding static state under them.
  std::fflush(nullptr);
  std::_Exit(*ran);
}

}  // namespace app_lib
