/*
 * Gives start-up its GTK and X11 facilities. run_program forces the X11 backend, then hands a
 * GtkStartupPlatform to the shared start-up code. make_application opens the display, builds the
 * App and wires it to the desktop's window shapes, screenshot scale and Xwayland check. facilities
 * and opener prefer injected options over the desktop's own. The App pointer it keeps is read
 * later by the web-view hook and the scale source.
 */
#include "platform/linux/gtk_startup.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codec/asset_store.h"
#include "platform/linux/gtk_backend.h"
#include "platform/linux/gtk_icons.h"
#include "platform/linux/x11_platform.h"
#include "platform/linux/x11_xwayland.h"

namespace kavren::gtk {
namespace {

std::string os_diagnostic(int code) {
  return "Os { code: " + std::to_string(code) + ", message: \"" + std::strerror(code) + "\" }";
}

void* run_work(void* data) {
  (*static_cast<std::function<void()>*>(data))();
  return nullptr;
}

// Start-up's facilities on GTK and X11.
class GtkStartupPlatform final : public StartupPlatform {
 public:
  explicit GtkStartupPlatform(ProgramOptions options) : options_(std::move(options)) {}

  Result<void> run_on_thread(std::string_view name, std::size_t stack_bytes,
                             std::function<void()> work) override {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    // Passing &work holds up only because the join below waits for the thread; the function object
    // lives in this frame.
    const int failed = pthread_create(&thread, &attributes, run_work, &work);
    pthread_attr_destroy(&attributes);
    if (failed) return error(os_diagnostic(failed));
    // Named after creation; a failure here is ignored, and Linux refuses names longer than 15
    // characters.
    pthread_setname_np(thread, std::string(name).c_str());
    // Blocks until the work ends, so the call runs it synchronously, just on a thread with the
    // requested stack size.
    pthread_join(thread, nullptr);
    return {};
  }

  std::unique_ptr<const AssetSource> built_in_assets() override {
    return std::make_unique<BuiltInAssetSet>(brotli_decode);
  }

  std::vector<WindowIconImage> default_window_icon() override { return load_window_icons(); }

  Result<std::unique_ptr<Application>> make_application(AppContext context,
                                                        Dispatch dispatch) override {
    // gtk_init_check returns false when no display can be opened, which becomes an error here
    // instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) {
      return error("Runtime(CreateEventLoop(\"cannot open the display\"))");
    }
    AppOptions app_options;
    app_options.opener = &opener();
    app_options.dispatch = std::move(dispatch);
    app_options.window_shapes = &desktop_.window_shapes;
    if (options_.on_web_view) {
      app_options.on_web_view = [this](std::string_view label, WebKitWebView* view) {
        options_.on_web_view(*app_, label, view);
      };
    }
    auto app = std::make_unique<App>(std::move(context), std::move(app_options));
    // Kept raw: the lambdas around it read the App after ownership moves to the returned pointer.
    app_ = app.get();
    // Screenshots answer the scale the windows and captions use.
    desktop_.screen.set_scale_source([app = app_]() -> Result<double> {
      auto monitor = app->primary_monitor();
      if (!monitor) return Error{monitor.error()};
      // An empty answer means there is no monitor at all, told apart from a query that failed.
      if (!*monitor) return error(std::string(NO_MONITOR));
      return (*monitor)->scale;
    });
    // Once, with the display open: on Xwayland captures and input cannot
    // reach the user's windows, and the commands say so.
    on_wayland_ = x11::display_is_xwayland();
    if (options_.configure) options_.configure(*app);
    return std::unique_ptr<Application>(std::move(app));
  }

  Facilities facilities() override {
    const Processes& processes = options_.processes ? *options_.processes : desktop_.processes;
    return desktop_.facilities(opener(), processes, on_wayland_);
  }

  [[noreturn]] void fail(const std::string& text) override {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, so nothing else runs once the message is
    // flushed.
    std::_Exit(1);
  }

 private:
  const Opener& opener() const { return options_.opener ? *options_.opener : desktop_.opener; }

  ProgramOptions options_;
  x11::DesktopPlatform desktop_;
  App* app_ = nullptr;
  bool on_wayland_ = false;
};

}  // namespace

int run_program(ProgramOptions options) {
  use_x11_backend();
  GtkStartupPlatform platform(std::move(options));
  return kavren::run_program(platform);
}

}  // namespace kavren::gtk
