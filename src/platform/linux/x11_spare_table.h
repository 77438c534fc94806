// What the spare key codes hold, and where the keysyms of a run of text can
// go. Each code carries keysyms on up to eight levels in each of the four
// groups: the level is chosen by Shift and by up to two modifiers that the
// layout leaves free of meaning (bit 0 of a level is Shift, bits 1 and 2
// those modifiers). A group with a keysym on its first level only yields it
// whatever the state. A client translates a key with the key map of the
// moment it reads the key, not of the moment it was sent, so while a key
// sent through a spare code may still be unread, what that key yields (its
// code, its group and the level its state selects) stays as it was; a keysym
// goes only where it changes nothing a pending key yields. Pure; no X call.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/linux/x11_keyboard.h"

namespace kavren::x11 {

inline constexpr unsigned KEY_GROUPS = 4;       // XKB's limit
inline constexpr unsigned MOST_KEY_LEVELS = 8;  // Shift and two modifiers
inline constexpr unsigned SHIFT_LEVEL = 1;      // the level bit of Shift

using Moment = std::chrono::steady_clock::time_point;

struct SpareSlot {
  unsigned keycode = 0;
  unsigned group = 0;
  unsigned level = 0;
  bool operator==(const SpareSlot&) const = default;
};

// How the keys of a text are pressed, in level bits.
struct Pressing {
  unsigned home_group = 0;  // the group in use: no group change for its slots
  // In the state for every key: Shift or a level modifier that the caller
  // holds.
  unsigned held = 0;
  // May be added for a key: Shift pressed when a Shift key is free, the
  // level modifiers locked.
  unsigned free = ~0u;
  // Every key in this group only (a key pressed while a combination holds
  // others, and released later, stays in the group in use).
  std::optional<unsigned> only_group;
};

// The key that yields a keysym: its code in a group, and the level its state
// selects (the held bits among it).
struct SpareStroke {
  unsigned keycode = 0;
  unsigned group = 0;
  unsigned level = 0;
  bool operator==(const SpareStroke&) const = default;
};

// The next run of a text: needs[begin, end) can be typed once `bind` is
// written, each keysym to its slot.
struct SpareRun {
  std::size_t end = 0;
  std::vector<std::pair<SpareSlot, KeySymbol>> bind;
};

class SpareTable {
 public:
  // `levels`: 2, 4 or 8, as many as the level modifiers allow.
  explicit SpareTable(std::vector<unsigned> keycodes = {}, unsigned levels = 2);

  const std::vector<unsigned>& keycodes() const { return keycodes_; }
  unsigned levels() const { return levels_; }
  // Gives a code up, with what it held and the keys sent through it.
  void drop(unsigned keycode);
  KeySymbol at(const SpareSlot& slot) const;
  // What a key through the code yields in the group, its state selecting
  // `level`.
  KeySymbol yields(unsigned keycode, unsigned group, unsigned level) const;
  // Whether the group holds a keysym beyond its first level.
  bool has_levels(unsigned keycode, unsigned group) const;
  bool empty() const;

  // The stroke that yields the keysym as the table stands, the group in use
  // and the fewest level bits first.
  std::optional<SpareStroke> find(KeySymbol keysym, const Pressing& pressing) const;

  // `needs` holds, per element of a text, the keysym it needs from a spare
  // code, or 0. The longest run from `begin` that the table holds or can
  // take in slots that no pending key yields from: the keysyms the run
  // lacks, most used first, go to the free slots of the group in use first
  // (first level, then the next), empty slots before those that held a
  // keysym longest unused. end == begin when the first keysym does not fit:
  // the pending keys must be read first.
  SpareRun plan(const std::vector<KeySymbol>& needs, std::size_t begin,
                const Pressing& pressing) const;
  void apply(const SpareRun& run);

  // A key sent through a spare code to `receiver` (a window, 0 when none is
  // known).
  void sent(const SpareStroke& stroke, Moment at, unsigned long receiver);
  // The receivers of the keys not known to be read, and when each was last
  // sent one.
  std::map<unsigned long, Moment> pending_receivers() const;
  bool pending() const { return !pending_.empty(); }
  std::size_t pending_keys() const { return pending_.size(); }
  // Keys sent to `receiver` before `before` have been read.
  void read_by(unsigned long receiver, Moment before);
  // Keys sent before `before` have been read or never will be.
  void read_before(Moment before);
  // The last key sent through a spare code.
  Moment last_sent() const { return last_sent_; }

 private:
  using Syms = std::array<KeySymbol, KEY_GROUPS * MOST_KEY_LEVELS>;
  // (keycode, group, level of the state, receiver) of keys not known to be read.
  using Use = std::tuple<unsigned, unsigned, unsigned, unsigned long>;

  std::size_t index(unsigned keycode) const;
  // The levels a key of this text may select, fewest bits first.
  std::vector<unsigned> reachable(const Pressing& pressing) const;
  // Whether a keysym in the slot changes what a key whose state selects
  // `level` yields.
  bool touches(const SpareSlot& slot, unsigned level) const;
  bool may_take(const SpareSlot& slot) const;
  std::vector<SpareSlot> free_slots(const Pressing& pressing) const;

  std::vector<unsigned> keycodes_;
  unsigned levels_ = 2;
  std::vector<Syms> syms_;
  std::vector<std::array<Moment, KEY_GROUPS * MOST_KEY_LEVELS>> last_used_;
  std::map<Use, Moment> pending_;
  Moment last_sent_{};
};

}  // namespace kavren::x11
