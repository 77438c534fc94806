#include "platform/linux/x11_spare_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBgeom.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>

#include "pc/input.h"
#include "platform/linux/x11_display.h"

namespace kavren::x11 {
namespace {

// Codes reserved by a SpareKeys of this process, so that two actions running
// at once never bind the same one.
std::mutex reserved_mutex;
std::set<unsigned> reserved;

// Key code 8 stands for no key at all in the usual key code tables.
constexpr int FIRST_USABLE_KEYCODE = 9;

struct XkbDeleter {
  void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};
using XkbPtr = std::unique_ptr<XkbDescRec, XkbDeleter>;

}  // namespace

SpareKeys::SpareKeys(_XDisplay* display, std::size_t most) : display_(display) {
  XkbPtr xkb(
      XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask | XkbModifierMapMask, XkbUseCoreKbd));
  if (!xkb) return;
  std::lock_guard lock(reserved_mutex);
  for (int code = std::max<int>(xkb->min_key_code, FIRST_USABLE_KEYCODE);
       code <= xkb->max_key_code && codes_.size() < most; ++code) {
    const auto keycode = static_cast<unsigned>(code);
    if (XkbKeyNumGroups(xkb.get(), code) == 0 && xkb->map->modmap[code] == 0 &&
        reserved.insert(keycode).second) {
      codes_.push_back(keycode);
      std::array<unsigned char, KEY_GROUPS> types{};
      std::copy_n(xkb->map->key_sym_map[code].kt_index, KEY_GROUPS, types.begin());
      original_types_.push_back(types);
    }
  }
}

SpareKeys::~SpareKeys() {
  if (bound_) (void)release();
  std::lock_guard lock(reserved_mutex);
  for (unsigned code : codes_) reserved.erase(code);
}

Result<std::vector<SpareSlot>> SpareKeys::bind(const std::vector<KeySymbol>& keysyms,
                                               unsigned first_group) {
  if (keysyms.size() > capacity())
    return input_failed("too many characters for the free key codes");
  std::vector<unsigned> group_order{first_group % KEY_GROUPS};
  for (unsigned group = 0; group < KEY_GROUPS; ++group) {
    if (group != group_order.front()) group_order.push_back(group);
  }
  // A second level only when the codes' first level in one group is not
  // enough; the group in use takes both its levels before any other group.
  const std::size_t count = codes_.size();
  const unsigned levels = keysyms.size() > count ? KEY_LEVELS : 1;
  std::vector<SpareSlot> slots;
  unsigned groups = 0;
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    const std::size_t row = i / count;
    const SpareSlot slot{codes_[i % count], group_order[row / levels], row % levels == 1};
    groups = std::max(groups, slot.group + 1);
    slots.push_back(slot);
  }
  std::vector<std::vector<KeySymbol>> per_code(count, std::vector<KeySymbol>(groups * levels, 0));
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    per_code[i % count][slots[i].group * levels + (slots[i].shift ? 1 : 0)] = keysyms[i];
  }
  Result<void> written = write(per_code, levels);
  if (!written) return error(written.error());
  bound_ = true;
  announce_new_keyboard(display_);
  return slots;
}

Result<void> SpareKeys::release() {
  if (!bound_) return {};
  bound_ = false;
  return write(std::vector<std::vector<KeySymbol>>(codes_.size()), 1);
}

Result<void> SpareKeys::write(const std::vector<std::vector<KeySymbol>>& keysyms_per_code,
                              unsigned levels) {
  if (codes_.empty()) return input_failed("the keyboard has no free key code");
  // The map is read fresh each time, so that the codes around ours go back
  // exactly as they are now.
  XkbPtr xkb(XkbGetMap(display_, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd));
  if (!xkb) return input_failed("could not read the key map");
  // One level: nothing changes it. Two: Shift alone picks the second, Lock
  // does not (and is off while typing anyway).
  const int type = levels == 1 ? XkbOneLevelIndex : XkbTwoLevelIndex;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    const auto code = static_cast<int>(codes_[i]);
    const auto& keysyms = keysyms_per_code[i];
    const auto size = static_cast<int>(keysyms.size());
    const int groups = size / static_cast<int>(levels);
    KeySym* syms = XkbResizeKeySyms(xkb.get(), code, size);
    if (!syms && size > 0) return input_failed("could not change the key map");
    XkbSymMapPtr sym_map = &xkb->map->key_sym_map[code];
    sym_map->width = static_cast<unsigned char>(groups > 0 ? levels : 0);
    sym_map->group_info = static_cast<unsigned char>(XkbSetNumGroups(0, groups));
    for (int group = 0; group < static_cast<int>(KEY_GROUPS); ++group) {
      sym_map->kt_index[group] = group < groups
                                     ? static_cast<unsigned char>(type)
                                     : original_types_[i][static_cast<std::size_t>(group)];
    }
    for (int k = 0; k < size; ++k) syms[k] = keysyms[static_cast<std::size_t>(k)];
  }
  const auto [low, high] = std::minmax_element(codes_.begin(), codes_.end());
  XkbMapChangesRec changes{};
  changes.changed = XkbKeySymsMask;
  changes.first_key_sym = static_cast<KeyCode>(*low);
  changes.num_key_syms = static_cast<unsigned char>(*high - *low + 1);
  if (!XkbChangeMap(display_, xkb.get(), &changes) || take_x_error(display_) != 0) {
    return input_failed("could not change the key map");
  }
  return {};
}

void announce_new_keyboard(_XDisplay* display) {
  XkbPtr xkb(XkbGetKeyboard(display, XkbGBN_GeometryMask, XkbUseCoreKbd));
  if (xkb && xkb->geom) XkbSetGeometry(display, XkbUseCoreKbd, xkb->geom);
  // Only an announcement: a server that refuses it still has the new map.
  (void)take_x_error(display);
}

}  // namespace kavren::x11
