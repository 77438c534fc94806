/*
 * Starts the program. It builds the context on a dedicated thread, then creates the application
 * with a dispatch that forwards to a slot. The slot is filled once the commands exist, and the
 * event loop then runs with the main window built in its setup hook.
 */
#include "main/startup.h"

#include <optional>
#include <utility>

#include "main/commands.h"
#include "main/dispatch.h"
#include "main/main_window.h"
#include "main/runtime.h"

namespace kavren {

AppContext make_context(StartupPlatform& platform) {
  std::unique_ptr<const AssetSource> assets = platform.built_in_assets();
  std::optional<AppContext> context;
  // The context is captured by reference; run_on_thread waits for the thread to end, so the
  // context is set when the call succeeds.
  auto made = platform.run_on_thread(CONTEXT_THREAD_NAME, CONTEXT_STACK_BYTES, [&] {
    context.emplace(generated_context(std::move(assets),
                                      [&platform] { return platform.default_window_icon(); }));
  });
  if (!made) platform.fail(std::string(NO_CONTEXT_THREAD) + ": " + made.error());
  // fail does not return, so a failed thread never reaches this dereference.
  return std::move(*context);
}

int run_program(StartupPlatform& platform) {
  AppContext context = make_context(platform);

  // Filled once the commands exist; no page can call before the loop runs.
  Dispatch dispatch_slot;
  auto made = platform.make_application(
      std::move(context), [&dispatch_slot](Call& call) { return dispatch_slot(call); });
  if (!made) platform.fail(std::string(STARTUP_FAILED) + ": " + made.error());
  Application& app = **made;

  Runtime runtime;
  // The runtime and commands live in this frame for the whole event loop, and the dispatch slot
  // refers to them.
  Commands commands{app.host(), runtime, make_work(platform.facilities())};
  dispatch_slot = [&commands](Call& call) { return dispatch_command(call, commands); };

  auto ran = app.run([](Host& host) -> Result<void> {
    return host.build_window(main_window_settings(host.opener()));
  });
  // SETUP_FAILED already ends with a separator.
  if (!ran) platform.fail(std::string(SETUP_FAILED) + ran.error());
  return 0;
}

}  // namespace kavren
