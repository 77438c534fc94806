#include "platform/linux/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace kavren::x11 {
namespace {

// Spare key codes taken by a Keyboard of this process, so that two actions
// running at once never bind the same one.
std::mutex reserved_mutex;
std::set<unsigned> reserved;

struct XkbDeleter {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

bool is_keypad(KeySym keysym) { return keysym >= XK_KP_Space && keysym <= XK_KP_Equal; }

// Key codes the server maps to nothing at all.
std::vector<unsigned> unused_keycodes(Display* display) {
  std::vector<unsigned> unused;
  int min = 0, max = 0, per_code = 0;
  XDisplayKeycodes(display, &min, &max);
  std::unique_ptr<KeySym, XFreeDeleter> map(
      XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per_code));
  if (!map) return unused;
  for (int code = min; code <= max; ++code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) {
      if (map.get()[(code - min) * per_code + i] != NoSymbol) empty = false;
    }
    if (empty) unused.push_back(static_cast<unsigned>(code));
  }
  return unused;
}

}  // namespace

Keyboard::Keyboard(_XDisplay* display) : display_(display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  std::unique_ptr<XkbDescRec, XkbDeleter> xkb(
      XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd));
  if (xkb) {
    // Unshifted levels first, so a character found there wins over a shifted one.
    for (const bool shifted : {false, true}) {
      const unsigned core_state =
          XkbBuildCoreState(shifted ? ShiftMask : 0u, static_cast<unsigned>(state.group));
      for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (!XkbTranslateKeyCode(xkb.get(), static_cast<KeyCode>(code), core_state, &consumed,
                                 &keysym) ||
            keysym == NoSymbol || is_keypad(keysym)) {
          continue;
        }
        const auto keycode = static_cast<unsigned>(code);
        if (!shifted) unshifted_.try_emplace(keysym, keycode);
        if (const char32_t ch = keysym_character(keysym)) {
          characters_.try_emplace(ch, KeyStroke{keycode, shifted});
        }
      }
    }
  }
  shift_keycode_ = XKeysymToKeycode(display, XK_Shift_L);
}

Keyboard::~Keyboard() {
  release_spares();
  std::lock_guard lock(reserved_mutex);
  for (unsigned code : spares_) reserved.erase(code);
}

std::optional<KeyStroke> Keyboard::find_character(char32_t ch) const {
  auto found = characters_.find(ch);
  if (found == characters_.end()) return std::nullopt;
  return found->second;
}

std::optional<unsigned> Keyboard::find_keysym(KeySymbol keysym) const {
  auto found = unshifted_.find(keysym);
  if (found == unshifted_.end()) return std::nullopt;
  return found->second;
}

std::optional<unsigned> Keyboard::bind_spare(KeySymbol keysym) {
  if (auto found = bound_.find(keysym); found != bound_.end()) return found->second;
  std::optional<unsigned> code;
  for (unsigned spare : spares_) {
    bool in_use = false;
    for (const auto& [bound_keysym, bound_code] : bound_) in_use = in_use || bound_code == spare;
    if (!in_use) code = spare;
  }
  if (!code) {
    std::lock_guard lock(reserved_mutex);
    for (unsigned candidate : unused_keycodes(display_)) {
      if (reserved.insert(candidate).second) {
        spares_.push_back(candidate);
        code = candidate;
        break;
      }
    }
  }
  if (!code && !spares_.empty()) {
    release_spares();
    code = spares_.front();
  }
  if (!code) return std::nullopt;
  KeySym both_levels[2] = {keysym, keysym};
  XChangeKeyboardMapping(display_, static_cast<int>(*code), 2, both_levels, 1);
  bound_.emplace(keysym, *code);
  return code;
}

void Keyboard::release_spares() {
  if (bound_.empty()) return;
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(REMAP_SETTLE_MS));
  KeySym nothing = NoSymbol;
  for (const auto& [keysym, code] : bound_) {
    XChangeKeyboardMapping(display_, static_cast<int>(code), 1, &nothing, 1);
  }
  bound_.clear();
  XSync(display_, False);
}

}  // namespace kavren::x11
