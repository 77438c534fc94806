#include "platform/linux/x11_typing.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "pc/input.h"
#include "platform/linux/x11_keyboard.h"
#include "platform/linux/x11_keyboard_state.h"
#include "platform/linux/x11_receiver.h"
#include "platform/linux/x11_spare_keys.h"
#include "platform/linux/x11_text_pages.h"

namespace kavren::x11 {
namespace {

// One element of a text as it will be typed: a key of the layout (keycode
// and Shift), or a keysym to bind.
struct Element {
  KeyStroke stroke;
  KeySymbol bind = 0;
};

Result<std::vector<Element>> elements_of(const Keyboard& layout, const std::u32string& characters) {
  std::vector<Element> elements;
  for (char32_t ch : characters) {
    Element element;
    const KeySymbol named = ch == U'\t' ? XK_Tab : ch == U'\n' ? XK_Return : 0;
    if (named) {
      if (auto code = layout.find_keysym(named)) {
        element.stroke = {*code, false};
      } else {
        element.bind = named;
      }
    } else if (auto stroke = layout.find_character(ch)) {
      element.stroke = *stroke;
    } else {
      element.bind = character_keysym(ch);
      if (element.bind == 0) return invalid_input(NO_KEYSYM);
    }
    elements.push_back(element);
  }
  return elements;
}

// Sends the elements page by page; `events` counts the key events sent since
// the receiver was last waited for.
Result<void> send_pages(Display* display, const Keyboard& layout,
                        const std::vector<Element>& elements, std::optional<SpareKeys>& spares,
                        std::size_t& events) {
  std::vector<KeySymbol> needs;
  for (const Element& element : elements) needs.push_back(element.bind);
  const bool binds = std::any_of(needs.begin(), needs.end(), [](KeySymbol k) { return k != 0; });
  if (binds) {
    spares.emplace(display);
    if (spares->capacity() == 0) return input_failed(NO_SPARE_KEYCODE);
  }
  const unsigned home = layout.group();
  unsigned group = home;
  const unsigned shift = layout.shift_keycode();
  bool sent = true;
  for (const TextPage& page : plan_text_pages(needs, binds ? spares->capacity() : 1)) {
    std::unordered_map<KeySymbol, SpareSlot> slots;
    if (!page.bind.empty()) {
      if (spares->bound()) wait_for_receiver(display, events);
      events = 0;
      Result<std::vector<SpareSlot>> bound = spares->bind(page.bind, home);
      if (!bound) return error(bound.error());
      settle_receiver(display);
      for (std::size_t i = 0; i < page.bind.size(); ++i) slots[page.bind[i]] = (*bound)[i];
    }
    for (std::size_t i = page.begin; i < page.end; ++i) {
      const Element& element = elements[i];
      unsigned code = element.stroke.keycode;
      unsigned wanted = home;
      bool shifted = element.stroke.shift;
      if (element.bind != 0) {
        const SpareSlot& slot = slots.at(element.bind);
        code = slot.keycode;
        wanted = slot.group;
        shifted = slot.shift;
      }
      shifted = shifted && shift != 0;
      if (wanted != group) {
        XkbLockGroup(display, XkbUseCoreKbd, wanted);
        group = wanted;
      }
      if (shifted) sent = XTestFakeKeyEvent(display, shift, True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(display, code, True, CurrentTime) && sent;
      sent = XTestFakeKeyEvent(display, code, False, CurrentTime) && sent;
      if (shifted) sent = XTestFakeKeyEvent(display, shift, False, CurrentTime) && sent;
      events += shifted ? 4 : 2;
    }
  }
  if (group != home) XkbLockGroup(display, XkbUseCoreKbd, home);
  if (!sent) return input_failed(EVENTS_BLOCKED);
  return {};
}

}  // namespace

Result<void> type_text_keys(_XDisplay* display, const std::u32string& characters,
                            const std::vector<unsigned>& keep) {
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
  const Keyboard layout(display);
  Result<std::vector<Element>> elements = elements_of(layout, characters);
  std::optional<SpareKeys> spares;
  std::size_t events = 0;
  Result<void> typed =
      elements ? send_pages(display, layout, *elements, spares, events) : error(elements.error());
  restore_keyboard_state(display, *saved);
  if (spares && spares->bound()) {
    wait_for_receiver(display, events);
    Result<void> released = spares->release();
    if (typed && !released) typed = released;
    // The window manager reloads its key tables after every map change and
    // holds back clicks meanwhile: the next action's click would wait.
    wait_for_window_manager(display);
  }
  return typed;
}

}  // namespace kavren::x11
