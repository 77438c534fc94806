// GDK's X11 backend for the program and the web processes WebKit starts with
// its environment. Capture, input, window shapes and the agent windows are
// X11's; on a Wayland session GTK would take Wayland instead, and a web
// process there prints criticals where the compositor offers no seat. The
// programs the user asks for get GDK_BACKEND back as the user had it.
#pragma once

#include <optional>
#include <string>
#include <vector>

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace kavren::gtk {

inline constexpr char GDK_BACKEND_VARIABLE[] = "GDK_BACKEND";

// Sets GDK_BACKEND to "x11" and remembers the user's value. Main thread, at
// start-up, before GTK and before any thread that reads the environment.
void use_x11_backend();

// `environment` ("NAME=value" entries) with GDK_BACKEND set to `backend`, or
// without it when that is none. The order of the others is kept.
std::vector<std::string> with_backend(char** environment,
                                      const std::optional<std::string>& backend);

// This process's environment as a program the user asked for should get it.
// Any thread.
std::vector<std::string> user_environment();

// The same for a launch through GIO: GDK_BACKEND put back in the context.
// Any thread.
void give_user_backend(GAppLaunchContext* context);

}  // namespace kavren::gtk
