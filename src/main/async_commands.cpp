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
  host.run_script(OVERLAY_LABEL, std::move(script));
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
  auto query = read_text(call.arguments, "pc_find", "query");
  if (!query) {
    call.responder.reject(query.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  show_caption(commands.host, "find", *query);
  auto job =
      blocking(commands.runtime, [&work = commands.work, taken = std::move(*query)]() mutable {
        return work.find_items(std::move(taken));
      });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

Task pc_list(Call call, Commands& commands) {
  auto path = read_text(call.arguments, "pc_list", "path");
  if (!path) {
    call.responder.reject(path.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  show_caption(commands.host, "list", *path);
  auto job =
      blocking(commands.runtime, [&work = commands.work, taken = std::move(*path)]() mutable {
        return work.list_place(std::move(taken));
      });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

Task pc_launch(Call call, Commands& commands) {
  auto name = read_text(call.arguments, "pc_launch", "name");
  if (!name) {
    call.responder.reject(name.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  show_caption(commands.host, "launch", *name);
  auto job =
      blocking(commands.runtime, [&work = commands.work, taken = std::move(*name)]() mutable {
        return work.launch_program(std::move(taken));
      });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
}

Task pc_paint_image(Call call, Commands& commands) {
  auto png = read_text(call.arguments, "pc_paint_image", "png");
  if (!png) {
    call.responder.reject(png.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  auto job = blocking(commands.runtime, [&work = commands.work, taken = std::move(*png)]() mutable {
    return work.paint_image(std::move(taken));
  });
  auto outcome = co_await job;
  answer(call.responder, std::move(outcome));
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
