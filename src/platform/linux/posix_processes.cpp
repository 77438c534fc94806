#include "platform/linux/posix_processes.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/os_error.h"
#include "platform/linux/gtk_backend.h"
#include "platform/linux/gtk_object.h"
#include "platform/linux/posix_error.h"

namespace kavren::posix {
namespace {

struct SpawnAttributes {
  posix_spawnattr_t value;
  SpawnAttributes() { posix_spawnattr_init(&value); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct GErrorOwner {
  GError* value = nullptr;
  ~GErrorOwner() {
    if (value) g_error_free(value);
  }
};

}  // namespace

Result<void> PosixProcesses::start(const std::string& program, const std::vector<std::string>& args,
                                   bool) const {
  // Everything the intermediate needs is made before fork: after it only
  // posix_spawn and _exit run there.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment = gtk::user_environment();
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  SpawnAttributes attributes;
  sigset_t no_signals, all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&attributes.value, &no_signals);
  posix_spawnattr_setsigdefault(&attributes.value, &all_signals);
  posix_spawnattr_setflags(&attributes.value,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  const pid_t intermediate = fork();
  if (intermediate < 0) return errno_error(errno);
  if (intermediate == 0) {
    pid_t child = 0;
    const int failed =
        posix_spawnp(&child, program.c_str(), nullptr, &attributes.value, argv.data(), envp.data());
    _exit(failed);
  }
  int status = 0;
  while (waitpid(intermediate, &status, 0) < 0) {
    if (errno != EINTR) return errno_error(errno);
  }
  if (!WIFEXITED(status)) return errno_error(ECHILD);
  if (const int failed = WEXITSTATUS(status)) return errno_error(failed);
  return {};
}

Result<void> PosixProcesses::start_desktop_entry(const std::string& path) const {
  gtk::ObjectRef<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
  if (!info) return errno_error(ENOENT);
  gtk::ObjectRef<GAppLaunchContext> context(g_app_launch_context_new());
  gtk::give_user_backend(context.get());
  GErrorOwner failure;
  // GIO spawns through its own intermediate, so this leaves no zombie either.
  const bool launched =
      g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), &failure.value);
  if (!launched) {
    return error(os_error_text(failure.value ? failure.value->message : "",
                               failure.value ? failure.value->code : 0));
  }
  return {};
}

bool PosixProcesses::desktop_program_exists(const std::string& program) const {
  gchar* found = g_find_program_in_path(program.c_str());
  g_free(found);
  return found != nullptr;
}

}  // namespace kavren::posix
