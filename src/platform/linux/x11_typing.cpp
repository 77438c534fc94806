#include "platform/linux/x11_typing.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "pc/input.h"
#include "platform/linux/x11_keyboard.h"
#include "platform/linux/x11_keyboard_state.h"
#include "platform/linux/x11_receiver.h"
#include "platform/linux/x11_spare_keys.h"

namespace kavren::x11 {
namespace {

// One element of a text as it will be typed: a key of the layout (keycode
// and Shift), or a keysym from a spare code.
struct Element {
  KeyStroke stroke;
  KeySymbol bind = 0;
};

bool shift_held(const Pressing& pressing) { return pressing.held & SHIFT_LEVEL; }
bool shift_free(const Pressing& pressing) { return pressing.free & SHIFT_LEVEL; }

// A key of the layout serves when the Shift it needs is there: held by the
// caller for a shifted character, pressed for it only when a Shift key is
// free, never held for an unshifted one.
bool serves(const KeyStroke& stroke, const Pressing& pressing) {
  if (shift_held(pressing)) return stroke.shift;
  return !stroke.shift || shift_free(pressing);
}

std::vector<Element> elements_of(const Keyboard& layout, const std::u32string& characters,
                                 const Pressing& pressing) {
  std::vector<Element> elements;
  for (char32_t ch : characters) {
    Element element;
    const KeySymbol named = ch == U'\t' ? XK_Tab : ch == U'\n' ? XK_Return : 0;
    std::optional<KeyStroke> stroke;
    if (named) {
      if (auto code = layout.find_keysym(named)) stroke = KeyStroke{*code, false};
    } else {
      stroke = layout.find_character(ch);
    }
    if (stroke && serves(*stroke, pressing)) {
      element.stroke = *stroke;
    } else {
      element.bind = named ? named : character_keysym(ch);
    }
    elements.push_back(element);
  }
  return elements;
}

// The Shift key pressed for shifted characters: one that nobody else holds
// (a key typing released must see only its holder's presses).
std::optional<unsigned> free_shift_key(const Keyboard& layout, const SavedKeyboardState& saved,
                                       const std::vector<unsigned>& keep) {
  for (unsigned code : layout.shift_keycodes()) {
    const bool held = saved.held && std::find(saved.held->keys().begin(), saved.held->keys().end(),
                                              code) != saved.held->keys().end();
    if (!held && std::find(keep.begin(), keep.end(), code) == keep.end()) return code;
  }
  return std::nullopt;
}

unsigned modifiers_in_state(Display* display) {
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  return state.mods;
}

// Sends the elements run by run, each run's keysyms bound first. A spare
// code's group and level modifiers are locked around its key, as the
// layout's keys need none.
Result<void> send_runs(Display* display, SpareKeys::Hold& spares,
                       const std::vector<Element>& elements, const Pressing& pressing,
                       unsigned held_modifiers, std::optional<unsigned> shift) {
  std::vector<KeySymbol> needs;
  for (const Element& element : elements) needs.push_back(element.bind);
  const bool binds = std::any_of(needs.begin(), needs.end(), [](KeySymbol k) { return k != 0; });
  unsigned group = pressing.home_group;
  unsigned locked = 0;
  bool sent = true;
  Result<void> result;
  for (std::size_t begin = 0; begin < elements.size();) {
    SpareStrokes run{elements.size(), std::vector<std::optional<SpareStroke>>(elements.size())};
    if (binds) {
      Result<SpareStrokes> planned = spares.next_run(needs, begin, pressing, held_modifiers);
      if (!planned) {
        result = error(planned.error());
        break;
      }
      run = std::move(*planned);
    }
    std::vector<SpareStroke> through_spares;
    for (std::size_t i = begin; i < run.end; ++i) {
      const std::optional<SpareStroke>& spare = run.strokes[i - begin];
      unsigned code = elements[i].stroke.keycode;
      unsigned wanted_group = pressing.home_group;
      unsigned wanted_locks = 0;
      bool press_shift = elements[i].stroke.shift && !shift_held(pressing);
      if (spare) {
        code = spare->keycode;
        wanted_group = spare->group;
        wanted_locks = spares.modifiers_of(spare->level);
        press_shift = (spare->level & SHIFT_LEVEL) && !shift_held(pressing);
        through_spares.push_back(*spare);
      }
      if (wanted_group != group) {
        XkbLockGroup(display, XkbUseCoreKbd, wanted_group);
        group = wanted_group;
      }
      if (wanted_locks != locked) {
        XkbLockModifiers(display, XkbUseCoreKbd, spares.level_modifiers(), wanted_locks);
        locked = wanted_locks;
      }
      if (press_shift) sent = XTestFakeKeyEvent(display, *shift, True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(display, code, True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(display, code, False, CurrentTime) && sent;
      if (press_shift) sent = XTestFakeKeyEvent(display, *shift, False, CurrentTime) && sent;
    }
    // The server has the keys before they count as sent.
    XSync(display, False);
    spares.sent(through_spares);
    begin = run.end;
  }
  if (group != pressing.home_group) XkbLockGroup(display, XkbUseCoreKbd, pressing.home_group);
  if (locked) XkbLockModifiers(display, XkbUseCoreKbd, locked, 0);
  if (!result) return result;
  if (!sent) return input_failed(EVENTS_BLOCKED);
  return {};
}

}  // namespace

Result<void> type_text_keys(_XDisplay* display, const std::u32string& characters,
                            const std::vector<unsigned>& keep, SpareKeys& spare_keys) {
  if (characters.empty()) return {};
  // Checked whole first, so a refused text touches nothing at all.
  for (char32_t ch : characters) {
    if (character_keysym(ch) == 0) return invalid_input(NO_KEYSYM);
  }
  // Groups, locks and spare codes belong to the whole keyboard.
  static std::mutex typing;
  std::lock_guard lock(typing);
  Result<SavedKeyboardState> saved = clear_keyboard_state(display, keep);
  if (!saved) return error(saved.error());
  SpareKeys::Hold spares = spare_keys.hold();
  const Keyboard layout(display, spares.keycodes());
  const std::optional<unsigned> shift = free_shift_key(layout, *saved, keep);
  const unsigned held_modifiers = modifiers_in_state(display);
  Pressing pressing;
  pressing.home_group = layout.group();
  pressing.held = held_modifiers & ShiftMask ? SHIFT_LEVEL : 0;
  if (!shift || shift_held(pressing)) pressing.free &= ~SHIFT_LEVEL;
  const std::vector<Element> elements = elements_of(layout, characters, pressing);
  const Result<void> typed = send_runs(display, spares, elements, pressing, held_modifiers, shift);
  restore_keyboard_state(display, *saved);
  // The window manager reloads its key tables after every map change and
  // holds back clicks meanwhile: the next action's click would wait.
  if (spares.wrote()) wait_for_window_manager(display);
  return typed;
}

}  // namespace kavren::x11
