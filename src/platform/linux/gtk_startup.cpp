#include "platform/linux/gtk_startup.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "codec/asset_store.h"
#include "main/commands.h"
#include "main/control_mode.h"
#include "main/dispatch.h"
#include "main/main_window.h"
#include "main/runtime.h"
#include "platform/linux/gio_opener.h"
#include "platform/linux/gtk_host.h"
#include "platform/linux/gtk_icons.h"
#include "platform/linux/x11_capture_exclusion.h"
#include "platform/linux/x11_platform.h"

namespace kavren::gtk {
namespace {

constexpr std::size_t CONTEXT_STACK_BYTES = 8 * 1024 * 1024;

[[noreturn]] void fail(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

std::string os_diagnostic(int code) {
  return "Os { code: " + std::to_string(code) + ", message: \"" + std::strerror(code) + "\" }";
}

struct ContextJob {
  std::unique_ptr<const AssetSource> assets;
  std::optional<AppContext> context;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  job->context.emplace(generated_context(std::move(job->assets), load_window_icons));
  return nullptr;
}

// The built-in context is made on a thread with a large stack of its own.
AppContext make_context() {
  ContextJob job;
  job.assets = std::make_unique<BuiltInAssetSet>();
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_STACK_BYTES);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (failed) fail("unable to create thread with 8MiB stack: " + os_diagnostic(failed));
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

// Every slot answers with this text until the platform's work fills it.
Work unassembled_work() {
  const auto missing = [](const char* what) {
    return error(std::string(what) + " is not available in this build");
  };
  Work work;
  work.perform_action = [=](Action) -> Result<void> { return missing("pc_act"); };
  work.capture_preview = [=]() -> Result<nlohmann::json> { return missing("pc_screenshot"); };
  work.capture_full = [=]() -> Result<nlohmann::json> { return missing("pc_shot_full"); };
  work.find_items = [=](std::string) -> Result<nlohmann::json> { return missing("pc_find"); };
  work.list_place = [=](std::string) -> Result<nlohmann::json> { return missing("pc_list"); };
  work.launch_program = [=](std::string) -> Result<void> { return missing("pc_launch"); };
  work.paint_image = [=](std::string) -> Result<nlohmann::json> {
    return missing("pc_paint_image");
  };
  work.open_path = [=](Host&, std::string, std::optional<std::string>) -> Result<void> {
    return missing("pc_open_path");
  };
  return work;
}

}  // namespace

int run_program(ProgramOptions options) {
  AppContext context = make_context();

  if (!gtk_init_check(nullptr, nullptr)) {
    fail("Kavren AI ishga tushmadi: Runtime(CreateEventLoop(\"cannot open the display\"))");
  }

  GioOpener gio_opener;
  const Opener& opener = options.opener ? *options.opener : gio_opener;

  // Filled in below, once the application exists; calls arrive only after.
  std::function<void(Call)> handler_slot;
  AppOptions app_options;
  app_options.opener = &opener;
  app_options.handler = [&handler_slot](Call call) { handler_slot(std::move(call)); };
  App* app_pointer = nullptr;
  if (options.on_web_view) {
    app_options.on_web_view = [&](std::string_view label, WebKitWebView* view) {
      options.on_web_view(*app_pointer, label, view);
    };
  }
  App app(std::move(context), std::move(app_options));
  app_pointer = &app;

  GtkHost host(app);
  const x11::X11CaptureExclusion capture_exclusion;
  Runtime runtime;
  x11::DesktopPlatform platform;
  Work work = unassembled_work();
  const Processes& processes = options.processes ? *options.processes : platform.processes;
  x11::fill_desktop_work(work, platform, opener, processes);
  Commands commands{host, runtime, std::move(work)};
  fill_control_mode_work(commands.work, capture_exclusion);
  handler_slot = [&commands](Call call) {
    const std::string name = call.name;
    if (!dispatch_command(call, commands)) call.responder.reject("Command " + name + " not found");
  };

  if (options.configure) options.configure(app);
  auto outcome = app.run([](App& running) -> Result<void> {
    return running.build_window(main_window_settings(running.opener()));
  });
  if (!outcome) {
    fail("Failed to setup app: error encountered during setup hook: " + outcome.error());
  }
  return 0;
}

}  // namespace kavren::gtk
