#include "main/async_commands.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "main/arguments.h"
#include "main/flags.h"

namespace kavren {
namespace {

using json = nlohmann::json;

// Answers with the work's value, or with its error or the cancellation text.
void answer(Responder& responder, Result<Result<json>> outcome) {
  if (!outcome) return responder.reject(outcome.error());
  responder.complete(std::move(*outcome));
}

void answer(Responder& responder, Result<Result<void>> outcome) {
  if (!outcome) return responder.reject(outcome.error());
  if (!*outcome) return responder.reject(outcome->error());
  responder.resolve(nullptr);
}

// The caption of pc_launch, pc_find and pc_list, shown only when the overlay
// exists; nothing waits for it.
void show_caption(Host& host, std::string_view kind, const std::string& text) {
  if (!host.has_window(OVERLAY_LABEL)) return;
  std::string script = "window.aiAct && aiAct(-1,-1,'";
  script += kind;
  script += "',";
  script += js_string(text);
  script += ')';
  (void)host.run_script(OVERLAY_LABEL, std::move(script));
}

// The course that pc_find, pc_list, pc_launch and pc_paint_image share: one
// text argument, the guard, the caption when the command has one, then the
// work on the blocking pool. The views name literals, so the frame may keep them.
template <class Slot>
Task text_command(Call call, Commands& commands, std::string_view command, std::string_view key,
                  std::string_view caption, Slot Work::*slot) {
  auto text = read_text(call.arguments, command, key);
  if (!text) {
    call.responder.reject(text.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  if (!caption.empty()) show_caption(commands.host, caption, *text);
  auto job =
      blocking(commands.runtime, [&work = commands.work, slot, taken = std::move(*text)]() mutable {
        return (work.*slot)(std::move(taken));
      });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

}  // namespace

Task pc_begin(Call call, Commands& commands) {
  STOP.store(false);
  ACTIVE.store(true);
  // The flags stay set whatever follows: control mode counts as on even
  // when the windows cannot be prepared.
  if (auto prepared = commands.work.begin(commands.host); !prepared) {
    call.responder.reject(prepared.error());
    co_return;
  }
  auto pause = sleep_ms(commands, BEGIN_SETTLE_MS);
  co_await pause;
  call.responder.resolve(nullptr);
}

Task pc_end(Call call, Commands& commands) {
  ACTIVE.store(false);
  commands.work.end(commands.host);
  call.responder.resolve(nullptr);
  co_return;
}

Task pc_screenshot(Call call, Commands& commands) {
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  auto job = blocking(commands.runtime, [&work = commands.work] { return work.capture_preview(); });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

Task pc_shot_full(Call call, Commands& commands) {
  auto job = blocking(commands.runtime, [&work = commands.work] { return work.capture_full(); });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

Task pc_find(Call call, Commands& commands) {
  return text_command(std::move(call), commands, "pc_find", "query", "find", &Work::find_items);
}

Task pc_list(Call call, Commands& commands) {
  return text_command(std::move(call), commands, "pc_list", "path", "list", &Work::list_place);
}

Task pc_launch(Call call, Commands& commands) {
  return text_command(std::move(call), commands, "pc_launch", "name", "launch",
                      &Work::launch_program);
}

Task pc_paint_image(Call call, Commands& commands) {
  return text_command(std::move(call), commands, "pc_paint_image", "png", {}, &Work::paint_image);
}

Task pc_wait(Call call, Commands& commands) {
  auto ms = read_u64(call.arguments, "pc_wait", "ms");
  if (!ms) {
    call.responder.reject(ms.error());
    co_return;
  }
  auto pause = sleep_ms(commands, std::min(*ms, WAIT_MAX_MS));
  co_await pause;
  call.responder.resolve(nullptr);
}

}  // namespace kavren
