// Key codes that the keyboard map leaves empty, bound to the keysyms that
// texts and keys need and the layout lacks. Every change of the map makes
// each client and the window manager reload their key tables, so the
// keysyms of a run of text are bound with one XKB request. Groups with
// levels take the key type of the map with the most levels that Shift and
// modifiers of no other meaning select (Mod5 and Mod3 where the layout
// leaves them so). A client translates a key with the map it reads when the
// key comes to its turn, so a binding stays while a key sent through it may
// be unread: until its receiver answered a ping sent after the key, or
// SPARE_KEYS_GRACE_MS went by. Bindings serve every later text that needs
// them; the codes are emptied once nothing went through them for
// SPARE_KEYS_GRACE_MS.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_spare_table.h"

struct _XDisplay;

namespace kavren::x11 {

inline constexpr unsigned SPARE_KEYS_GRACE_MS = 3000;

inline constexpr std::string_view NO_SPARE_KEYCODE = "no free key code for the character";

// The key type of the codes' groups with levels: its index in the map, the
// real modifiers that select the levels beyond Shift's (for level bit 1,
// then bit 2), and the type's level for each level of the table.
struct LevelType {
  int index = 1;  // XKB's two-level type
  std::vector<unsigned> modifiers;
  std::array<unsigned, MOST_KEY_LEVELS> column{0, 1};
};

// The strokes for the elements of one run of a text: none where an element
// needs no spare code.
struct SpareStrokes {
  std::size_t end = 0;
  std::vector<std::optional<SpareStroke>> strokes;  // for needs[begin, end)
};

class SpareKeys {
 public:
  class Hold;

  SpareKeys() = default;
  // Empties the codes at once: the program ends.
  ~SpareKeys();
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // One text or key at a time; the bindings stay as they are meanwhile. Any
  // thread.
  Hold hold();
  // The codes reserved now, which a reading of the layout leaves out.
  std::vector<unsigned> keycodes();

 private:
  friend class Hold;

  // Gives up, without writing, the codes the map no longer holds as this
  // object wrote them: another client bound them, or a new layout replaced
  // the map, and they may be someone else's now.
  void drop_changed_codes();
  // Reserves the codes that are empty now and that no other SpareKeys of
  // this process holds, picks the key type of their levels, and starts the
  // keeper.
  Result<void> reserve();
  Result<void> write();
  void release();
  // Until some of the keys that may be unread are read: those older than the
  // grace period, those of receivers that answer a ping, else all of them
  // once the last comes of age.
  void wait_for_readers();
  // The keeper: empties the codes once nothing went through them for the
  // grace period.
  void keep_until_unused();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread keeper_;
  bool stopping_ = false;
  DisplayPtr display_;  // while codes are reserved
  SpareTable table_;
  // Each code's key types as found, given back with the empty code.
  std::map<unsigned, std::array<unsigned char, KEY_GROUPS>> original_types_;
  LevelType level_type_;
};

class SpareKeys::Hold {
 public:
  explicit Hold(SpareKeys& keys) : keys_(&keys), lock_(keys.mutex_) {}
  Hold(Hold&&) = default;
  ~Hold();

  // The codes reserved now, which a reading of the layout leaves out.
  std::vector<unsigned> keycodes() const { return keys_->table_.keycodes(); }

  // The strokes of the longest run of `needs` from `begin`, with the map
  // written for it when it lacks a keysym (and the receiver given the time
  // to take the change). When not even the first keysym fits, first waits
  // until the keys sent through the codes have been read. `held_modifiers`:
  // the real modifiers in the state for every key, whose level bits join
  // those the pressing holds.
  Result<SpareStrokes> next_run(const std::vector<KeySymbol>& needs, std::size_t begin,
                                const Pressing& pressing, unsigned held_modifiers = 0);

  // The real modifiers that a stroke's level needs beyond Shift (locked for
  // the key), and all that select levels.
  unsigned modifiers_of(unsigned level) const;
  unsigned level_modifiers() const;

  // The strokes were sent (and the server has taken them), to the receiver
  // of the last run.
  void sent(const std::vector<SpareStroke>& strokes);

  // Whether this hold changed the key map.
  bool wrote() const { return wrote_; }

 private:
  SpareKeys* keys_;
  std::unique_lock<std::mutex> lock_;
  unsigned long receiver_ = 0;
  bool wrote_ = false;
};

// Has the server announce a new keyboard to every client, without changing
// anything: some clients (Chromium among them) read the key map only then.
// The keyboard's own geometry is set again; nothing happens when it has none.
void announce_new_keyboard(_XDisplay* display);

}  // namespace kavren::x11
