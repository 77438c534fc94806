// Key codes that the keyboard map leaves empty, bound for a while to keysyms
// the layout lacks. Each code carries up to eight keysyms, two levels (the
// second with Shift) in each of the four groups, and every binding of a call
// goes to the server as one XKB request: every change of the map makes each
// client and the window manager reload their keyboard tables, so there must
// be few of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/linux/x11_keyboard.h"

struct _XDisplay;

namespace kavren::x11 {

inline constexpr unsigned KEY_GROUPS = 4;  // XKB's limit
inline constexpr unsigned KEY_LEVELS = 2;  // plain and with Shift

struct SpareSlot {
  unsigned keycode = 0;
  unsigned group = 0;  // the keyboard group that selects the keysym
  bool shift = false;  // on the second level
};

class SpareKeys {
 public:
  // Reserves the codes that are empty now and that no other SpareKeys of
  // this process holds, at most `most` of them.
  explicit SpareKeys(_XDisplay* display, std::size_t most = SIZE_MAX);
  // Gives the reservation back; bindings still on the server are emptied
  // first (without waiting for clients, see release).
  ~SpareKeys();
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  std::size_t codes() const { return codes_.size(); }
  std::size_t capacity() const { return codes_.size() * KEY_GROUPS * KEY_LEVELS; }
  bool bound() const { return bound_; }

  // Binds the keysyms (at most capacity()) in place of whatever this object
  // bound before: the first codes() of them on the first level of
  // `first_group` (the group in use, so they need neither a group change nor
  // Shift), then its second level, then the other groups. Returns each
  // keysym's slot, in order. Clients read the map when a key arrives, so keys
  // sent through the codes before must have been handled by their receiver
  // first.
  Result<std::vector<SpareSlot>> bind(const std::vector<KeySymbol>& keysyms, unsigned first_group);

  // Empties the codes on the server again; the same care as for bind.
  Result<void> release();

 private:
  // Per code, its keysyms group after group, `levels` to a group.
  Result<void> write(const std::vector<std::vector<KeySymbol>>& keysyms_per_code, unsigned levels);

  _XDisplay* display_;
  std::vector<unsigned> codes_;
  // Each code's key types as found, given back with the empty code.
  std::vector<std::array<unsigned char, KEY_GROUPS>> original_types_;
  bool bound_ = false;
};

// Has the server announce a new keyboard to every client, without changing
// anything: some clients (Chromium among them) read the key map only then.
// The keyboard's own geometry is set again; nothing happens when it has none.
void announce_new_keyboard(_XDisplay* display);

}  // namespace kavren::x11
