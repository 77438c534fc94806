#include "platform/linux/x11_spare_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBgeom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>

#include "pc/input.h"
#include "platform/linux/x11_receiver.h"

namespace kavren::x11 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto GRACE = std::chrono::milliseconds(SPARE_KEYS_GRACE_MS);

// Codes reserved by a SpareKeys of this process, so that two of them never
// bind the same one.
std::mutex reserved_mutex;
std::set<unsigned> reserved;

// Key code 8 stands for no key at all in the usual key code tables.
constexpr int FIRST_USABLE_KEYCODE = 9;

struct XkbDeleter {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};
using XkbPtr = std::unique_ptr<XkbDescRec, XkbDeleter>;

// How the table lays out one code: its groups (up to the last one holding a
// keysym) and its width, the table's levels when any group has levels.
struct CodeShape {
  unsigned groups = 0;
  unsigned width = 1;
};

CodeShape shape_of(const SpareTable& table, unsigned keycode) {
  CodeShape shape;
  for (unsigned group = 0; group < KEY_GROUPS; ++group) {
    const bool levels = table.has_levels(keycode, group);
    if (levels || table.at({keycode, group, 0}) != 0) shape.groups = group + 1;
    if (levels) shape.width = table.levels();
  }
  return shape;
}

int type_of(const SpareTable& table, unsigned keycode, unsigned group, const LevelType& type) {
  return table.has_levels(keycode, group) ? type.index : XkbOneLevelIndex;
}

// Whether the map holds the code as the table has it.
bool holds_as_written(XkbDescPtr xkb, const SpareTable& table, unsigned keycode,
                      const LevelType& level_type) {
  const auto code = static_cast<int>(keycode);
  if (code > xkb->max_key_code) return false;
  const CodeShape shape = shape_of(table, keycode);
  if (XkbKeyNumGroups(xkb, code) != static_cast<int>(shape.groups)) return false;
  for (unsigned group = 0; group < shape.groups; ++group) {
    const int type = type_of(table, keycode, group, level_type);
    if (xkb->map->key_sym_map[code].kt_index[group] != type) return false;
    const unsigned levels = type == XkbOneLevelIndex ? 1 : table.levels();
    for (unsigned level = 0; level < levels; ++level) {
      if (XkbKeySymEntry(xkb, code, static_cast<int>(level_type.column[level]),
                         static_cast<int>(group)) != table.at({keycode, group, level})) {
        return false;
      }
    }
  }
  return true;
}

// Keysyms that only shift levels or groups: a modifier whose keys carry no
// others means nothing to any client's shortcuts.
bool shifts_levels(KeySym keysym) {
  switch (keysym) {
    case NoSymbol:
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level3_Latch:
    case XK_ISO_Level3_Lock:
    case XK_ISO_Level5_Shift:
    case XK_ISO_Level5_Latch:
    case XK_ISO_Level5_Lock:
    case XK_Mode_switch:
      return true;
    default:
      return false;
  }
}

// Mod5 and Mod3 where the layout gives them no other meaning than a level
// shift: clients turn Alt, Meta, Super and Hyper into shortcuts (xterm, Xt
// and Emacs by the keysyms of the modifier's keys, GDK by the virtual
// modifiers bound to it) and Num Lock and Scroll Lock light a lamp. The map
// needs its modifier map, virtual modifiers and their names.
unsigned free_level_modifiers(Display* display, XkbDescPtr xkb) {
  unsigned free = 0;
  for (const unsigned modifier : {Mod5Mask, Mod3Mask}) {
    bool usable = true;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code && usable; ++code) {
      if (!(xkb->map->modmap[code] & modifier)) continue;
      for (int i = 0; i < XkbKeyNumSyms(xkb, code); ++i) {
        usable = usable && shifts_levels(XkbKeySymsPtr(xkb, code)[i]);
      }
    }
    for (int i = 0; i < XkbNumVirtualMods && usable; ++i) {
      if (!(xkb->server->vmods[i] & modifier)) continue;
      char* name = xkb->names->vmods[i] ? XGetAtomName(display, xkb->names->vmods[i]) : nullptr;
      const std::string_view named = name ? name : "";
      usable = named == "LevelThree" || named == "LevelFive" || named == "AltGr";
      if (name) XFree(name);
    }
    if (usable) free |= modifier;
  }
  return free;
}

// The real modifiers of a level of the table: Shift for bit 0, the level
// modifiers for the others.
unsigned modifiers_of_level(unsigned level, const std::vector<unsigned>& level_modifiers) {
  unsigned modifiers = level & SHIFT_LEVEL ? ShiftMask : 0u;
  for (std::size_t i = 0; i < level_modifiers.size(); ++i) {
    if (level & (2u << i)) modifiers |= level_modifiers[i];
  }
  return modifiers;
}

// The type of the map with the most levels that Shift and free modifiers
// select, each combination a level of its own; the two-level type when none
// has more. Only the map's own types will do: Xlib, and so xterm, takes
// from a change of the map the keysyms and the types keys refer to, never
// the types themselves, until a new keyboard comes.
LevelType choose_level_type(XkbDescPtr xkb, unsigned free) {
  LevelType best;
  for (int index = 0; index < xkb->map->num_types; ++index) {
    const XkbKeyTypeRec& type = xkb->map->types[index];
    const unsigned extra = type.mods.mask & ~ShiftMask;
    if (!(type.mods.mask & ShiftMask) || extra == 0 || (extra & ~free) != 0) continue;
    LevelType candidate{index, {}, {}};
    for (const unsigned modifier : {Mod5Mask, Mod3Mask}) {
      if (extra & modifier) candidate.modifiers.push_back(modifier);
    }
    const unsigned levels = 2u << candidate.modifiers.size();
    if (type.num_levels != levels || levels <= 2u << best.modifiers.size()) continue;
    // A state selects the level of the first active entry with its
    // modifiers, else the first.
    unsigned seen = 0;
    for (unsigned level = 0; level < levels; ++level) {
      const unsigned modifiers = modifiers_of_level(level, candidate.modifiers);
      unsigned column = 0;
      for (int i = 0; i < type.map_count; ++i) {
        if (type.map[i].active && type.map[i].mods.mask == modifiers) {
          column = type.map[i].level;
          break;
        }
      }
      candidate.column[level] = column;
      seen |= 1u << column;
    }
    if (seen == (1u << levels) - 1) best = candidate;
  }
  return best;
}

}  // namespace

SpareKeys::~SpareKeys() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (keeper_.joinable()) keeper_.join();
  std::lock_guard lock(mutex_);
  release();
}

SpareKeys::Hold SpareKeys::hold() {
  Hold held(*this);
  if (display_) drop_changed_codes();
  return held;
}

std::vector<unsigned> SpareKeys::keycodes() {
  std::lock_guard lock(mutex_);
  return table_.keycodes();
}

SpareKeys::Hold::~Hold() {
  if (!lock_.owns_lock()) return;
  lock_.unlock();
  keys_->changed_.notify_all();
}

void SpareKeys::drop_changed_codes() {
  XkbPtr xkb(XkbGetMap(display_.get(), XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd));
  if (!xkb) return;
  const std::vector<unsigned> codes = table_.keycodes();
  for (unsigned code : codes) {
    if (holds_as_written(xkb.get(), table_, code, level_type_)) continue;
    table_.drop(code);
    original_types_.erase(code);
    std::lock_guard lock(reserved_mutex);
    reserved.erase(code);
  }
}

Result<void> SpareKeys::reserve() {
  if (!display_) display_ = open_display();
  if (!display_) return input_failed("could not open the X display");
  if (!keeper_.joinable()) keeper_ = std::thread([this] { keep_until_unused(); });
  XkbPtr xkb(XkbGetMap(display_.get(),
                       XkbKeySymsMask | XkbKeyTypesMask | XkbModifierMapMask | XkbVirtualModsMask,
                       XkbUseCoreKbd));
  if (!xkb || XkbGetNames(display_.get(), XkbVirtualModNamesMask, xkb.get()) != Success) {
    return input_failed("could not read the key map");
  }
  std::vector<unsigned> codes;
  std::lock_guard lock(reserved_mutex);
  for (int code = std::max<int>(xkb->min_key_code, FIRST_USABLE_KEYCODE); code <= xkb->max_key_code;
       ++code) {
    const auto keycode = static_cast<unsigned>(code);
    if (XkbKeyNumGroups(xkb.get(), code) == 0 && xkb->map->modmap[code] == 0 &&
        reserved.insert(keycode).second) {
      codes.push_back(keycode);
      std::copy_n(xkb->map->key_sym_map[code].kt_index, KEY_GROUPS,
                  original_types_[keycode].begin());
    }
  }
  level_type_ = choose_level_type(xkb.get(), free_level_modifiers(display_.get(), xkb.get()));
  table_ = SpareTable(std::move(codes), 2u << level_type_.modifiers.size());
  return {};
}

unsigned SpareKeys::Hold::modifiers_of(unsigned level) const {
  return modifiers_of_level(level & ~SHIFT_LEVEL, keys_->level_type_.modifiers);
}

unsigned SpareKeys::Hold::level_modifiers() const { return modifiers_of(~0u); }

Result<void> SpareKeys::write() {
  // The map is read fresh, so that the codes around ours go back exactly as
  // they are now.
  XkbPtr xkb(XkbGetMap(display_.get(), XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd));
  if (!xkb) return input_failed("could not read the key map");
  const std::vector<unsigned>& codes = table_.keycodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<int>(codes[i]);
    const CodeShape shape = shape_of(table_, codes[i]);
    const auto size = static_cast<int>(shape.groups * shape.width);
    KeySym* syms = XkbResizeKeySyms(xkb.get(), code, size);
    if (!syms && size > 0) return input_failed("could not change the key map");
    XkbSymMapPtr sym_map = &xkb->map->key_sym_map[code];
    sym_map->width = static_cast<unsigned char>(shape.groups > 0 ? shape.width : 0);
    sym_map->group_info = static_cast<unsigned char>(XkbSetNumGroups(0, shape.groups));
    for (unsigned group = 0; group < KEY_GROUPS; ++group) {
      sym_map->kt_index[group] = static_cast<unsigned char>(
          group < shape.groups ? type_of(table_, codes[i], group, level_type_)
                               : original_types_[codes[i]][group]);
      for (unsigned level = 0; group < shape.groups && level < shape.width; ++level) {
        syms[group * shape.width + level_type_.column[level]] = table_.at({codes[i], group, level});
      }
    }
  }
  const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
  XkbMapChangesRec changes{};
  changes.changed = XkbKeySymsMask;
  changes.first_key_sym = static_cast<KeyCode>(*low);
  changes.num_key_syms = static_cast<unsigned char>(*high - *low + 1);
  if (!XkbChangeMap(display_.get(), xkb.get(), &changes) || take_x_error(display_.get()) != 0) {
    return input_failed("could not change the key map");
  }
  return {};
}

void SpareKeys::release() {
  if (!display_) return;
  drop_changed_codes();
  if (!table_.empty()) {
    table_ = SpareTable(table_.keycodes(), table_.levels());
    (void)write();
  }
  {
    std::lock_guard lock(reserved_mutex);
    for (unsigned code : table_.keycodes()) reserved.erase(code);
  }
  table_ = SpareTable();
  original_types_.clear();
  level_type_ = {};
  display_.reset();
}

void SpareKeys::wait_for_readers() {
  const std::size_t before = table_.pending_keys();
  table_.read_before(Clock::now() - GRACE);
  if (table_.pending_keys() < before) return;
  for (const auto& [receiver, last] : table_.pending_receivers()) {
    if (receiver == 0) continue;
    const Moment asked = Clock::now();
    // Keys of a window that is gone are read by nobody.
    if (!window_exists(display_.get(), receiver) ||
        answers_ping(display_.get(), receiver, last + GRACE)) {
      table_.read_by(receiver, asked);
    }
  }
  if (table_.pending_keys() < before) return;
  // All of them at once: a text runs through its slots again and again, and
  // what was read up to the oldest frees few.
  Moment latest{};
  for (const auto& [receiver, last] : table_.pending_receivers()) latest = std::max(latest, last);
  std::this_thread::sleep_until(latest + GRACE);
  table_.read_before(latest);
}

void SpareKeys::keep_until_unused() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!display_) {
      changed_.wait(lock);
      continue;
    }
    const Moment due = table_.last_sent() + GRACE;
    if (Clock::now() >= due) {
      release();
      continue;
    }
    changed_.wait_until(lock, due);
  }
}

Result<SpareStrokes> SpareKeys::Hold::next_run(const std::vector<KeySymbol>& needs,
                                               std::size_t begin, const Pressing& held_pressing,
                                               unsigned held_modifiers) {
  SpareKeys& keys = *keys_;
  if (keys.display_) keys.drop_changed_codes();
  if (keys.table_.keycodes().empty()) {
    Result<void> reserved_now = keys.reserve();
    if (!reserved_now) return error(reserved_now.error());
  }
  if (keys.table_.keycodes().empty()) return input_failed(NO_SPARE_KEYCODE);
  Pressing pressing = held_pressing;
  for (std::size_t i = 0; i < keys.level_type_.modifiers.size(); ++i) {
    if (held_modifiers & keys.level_type_.modifiers[i]) pressing.held |= 2u << i;
  }
  receiver_ = ping_window(keys.display_.get());
  for (;;) {
    const SpareRun run = keys.table_.plan(needs, begin, pressing);
    if (run.end == begin) {
      if (!keys.table_.pending()) return input_failed(NO_SPARE_KEYCODE);
      keys.wait_for_readers();
      continue;
    }
    if (!run.bind.empty()) {
      keys.table_.apply(run);
      Result<void> written = keys.write();
      if (!written) return error(written.error());
      wrote_ = true;
      announce_new_keyboard(keys.display_.get());
      settle_receiver(keys.display_.get(), receiver_);
    }
    SpareStrokes strokes{run.end, {}};
    for (std::size_t i = begin; i < run.end; ++i) {
      strokes.strokes.push_back(needs[i] ? keys.table_.find(needs[i], pressing) : std::nullopt);
    }
    return strokes;
  }
}

void SpareKeys::Hold::sent(const std::vector<SpareStroke>& strokes) {
  const Moment now = Clock::now();
  for (const SpareStroke& stroke : strokes) keys_->table_.sent(stroke, now, receiver_);
}

void announce_new_keyboard(_XDisplay* display) {
  XkbPtr xkb(XkbGetKeyboard(display, XkbGBN_GeometryMask, XkbUseCoreKbd));
  if (xkb && xkb->geom) XkbSetGeometry(display, XkbUseCoreKbd, xkb->geom);
  // Only an announcement: a server that refuses it still has the new map.
  (void)take_x_error(display);
}

}  // namespace kavren::x11
