#include "main/act.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "main/action_reader.h"
#include "main/flags.h"

namespace kavren {

std::string one_decimal(double value) {
  // Fixed notation is exact, so ties are real ties and round to even; the
  // widest double needs some 310 digits before the point.
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  if (ec != std::errc()) return "0.0";
  return std::string(buffer, end);
}

std::string act_caption_script(const Action& action, double scale) {
  const double x = action.x ? *action.x / scale : -1.0;
  const double y = action.y ? *action.y / scale : -1.0;
  std::string_view caption;
  if (action.text) {
    caption = *action.text;
  } else if (action.keys) {
    caption = *action.keys;
  }
  return "window.aiAct && aiAct(" + one_decimal(x) + "," + one_decimal(y) + "," +
         js_string(action.type) + "," + js_string(caption) + ")";
}

Task pc_act(Call call, Commands& commands) {
  auto action = read_action(call.arguments);
  if (!action) {
    call.responder.reject(action.error());
    co_return;
  }
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  if (commands.host.has_window(OVERLAY_LABEL)) {
    auto queried = commands.host.scale_factor(OVERLAY_LABEL);
    // A scale that cannot divide a position is as good as a failed query.
    const double scale = queried && std::isfinite(*queried) && *queried > 0 ? *queried : 1.0;
    (void)commands.host.run_script(OVERLAY_LABEL, act_caption_script(*action, scale));
    auto pause = sleep_ms(commands, action->x ? ACT_POINT_PAUSE_MS : ACT_PAUSE_MS);
    co_await pause;
  }
  // The user may have stopped the assistant while the caption showed.
  if (auto guard = check_guard(); !guard) {
    call.responder.reject(guard.error());
    co_return;
  }
  auto job =
      blocking(commands.runtime, [&work = commands.work, taken = std::move(*action)]() mutable {
        return work.perform_action(std::move(taken));
      });
  auto outcome = co_await job;
  if (!outcome) {
    call.responder.reject(outcome.error());
  } else if (!*outcome) {
    call.responder.reject(outcome->error());
  } else {
    call.responder.resolve(nullptr);
  }
}

}  // namespace kavren
