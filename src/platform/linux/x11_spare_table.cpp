#include "platform/linux/x11_spare_table.h"

#include <algorithm>
#include <unordered_map>

namespace kavren::x11 {
namespace {

std::size_t cell(unsigned group, bool second_level) {
  return group * KEY_LEVELS + (second_level ? 1 : 0);
}

// The group in use first, then the others in order.
std::vector<unsigned> group_order(const Pressing& pressing) {
  if (pressing.only_group) return {*pressing.only_group % KEY_GROUPS};
  std::vector<unsigned> order{pressing.home_group % KEY_GROUPS};
  for (unsigned group = 0; group < KEY_GROUPS; ++group) {
    if (group != order.front()) order.push_back(group);
  }
  return order;
}

}  // namespace

SpareTable::SpareTable(std::vector<unsigned> keycodes)
    : keycodes_(std::move(keycodes)), syms_(keycodes_.size()), last_used_(keycodes_.size()) {
  for (Syms& syms : syms_) syms.fill(0);
}

std::size_t SpareTable::index(unsigned keycode) const {
  return static_cast<std::size_t>(std::find(keycodes_.begin(), keycodes_.end(), keycode) -
                                  keycodes_.begin());
}

void SpareTable::drop(unsigned keycode) {
  const std::size_t i = index(keycode);
  if (i == keycodes_.size()) return;
  keycodes_.erase(keycodes_.begin() + static_cast<std::ptrdiff_t>(i));
  syms_.erase(syms_.begin() + static_cast<std::ptrdiff_t>(i));
  last_used_.erase(last_used_.begin() + static_cast<std::ptrdiff_t>(i));
  std::erase_if(pending_, [&](const auto& entry) { return std::get<0>(entry.first) == keycode; });
}

KeySymbol SpareTable::at(const SpareSlot& slot) const {
  const std::size_t i = index(slot.keycode);
  return i < syms_.size() ? syms_[i][cell(slot.group, slot.second_level)] : 0;
}

KeySymbol SpareTable::yields(unsigned keycode, unsigned group, bool shift) const {
  const KeySymbol second = at({keycode, group, true});
  return shift && second != 0 ? second : at({keycode, group, false});
}

bool SpareTable::empty() const {
  return std::all_of(syms_.begin(), syms_.end(), [](const Syms& syms) {
    return std::all_of(syms.begin(), syms.end(), [](KeySymbol k) { return k == 0; });
  });
}

std::optional<SpareStroke> SpareTable::find(KeySymbol keysym, const Pressing& pressing) const {
  for (unsigned group : group_order(pressing)) {
    for (unsigned keycode : keycodes_) {
      if (yields(keycode, group, pressing.shift_held) == keysym) return SpareStroke{keycode, group};
    }
    if (pressing.shift_held || !pressing.shift_free) continue;
    for (unsigned keycode : keycodes_) {
      if (at({keycode, group, true}) == keysym) return SpareStroke{keycode, group, true};
    }
  }
  return std::nullopt;
}

bool SpareTable::pending_at(unsigned keycode, unsigned group, bool shift) const {
  const auto first = pending_.lower_bound(Use{keycode, group, shift, 0});
  return first != pending_.end() && std::get<0>(first->first) == keycode &&
         std::get<1>(first->first) == group && std::get<2>(first->first) == shift;
}

// A keysym on the first level changes what the code yields without Shift,
// and with Shift too while the group has one level; on the second level,
// what it yields with Shift.
bool SpareTable::may_take(const SpareSlot& slot, const Pressing& pressing) const {
  if (!slot.second_level) {
    return !pressing.shift_held && !pending_at(slot.keycode, slot.group, false) &&
           (at({slot.keycode, slot.group, true}) != 0 ||
            !pending_at(slot.keycode, slot.group, true));
  }
  return (pressing.shift_held || pressing.shift_free) &&
         !pending_at(slot.keycode, slot.group, true);
}

std::vector<SpareSlot> SpareTable::free_slots(const Pressing& pressing) const {
  std::vector<SpareSlot> slots;
  for (unsigned group : group_order(pressing)) {
    for (const bool second_level : {false, true}) {
      std::vector<SpareSlot> level;
      for (unsigned keycode : keycodes_) {
        const SpareSlot slot{keycode, group, second_level};
        if (may_take(slot, pressing)) level.push_back(slot);
      }
      // Empty slots first, then those unused longest: a keysym bound for an
      // earlier text may serve the next one.
      std::stable_sort(level.begin(), level.end(), [&](const SpareSlot& a, const SpareSlot& b) {
        const bool a_empty = at(a) == 0, b_empty = at(b) == 0;
        if (a_empty != b_empty) return a_empty;
        return last_used_[index(a.keycode)][cell(a.group, a.second_level)] <
               last_used_[index(b.keycode)][cell(b.group, b.second_level)];
      });
      slots.insert(slots.end(), level.begin(), level.end());
    }
  }
  return slots;
}

SpareRun SpareTable::plan(const std::vector<KeySymbol>& needs, std::size_t begin,
                          const Pressing& pressing) const {
  const std::vector<SpareSlot> free = free_slots(pressing);
  std::vector<bool> blocked(free.size(), false);
  std::size_t open = free.size();
  std::vector<KeySymbol> fresh;  // in the order of first use
  std::unordered_map<KeySymbol, std::size_t> uses;
  std::size_t end = begin;
  for (; end < needs.size(); ++end) {
    const KeySymbol keysym = needs[end];
    if (keysym == 0) continue;
    if (auto known = uses.find(keysym); known != uses.end()) {
      ++known->second;
      continue;
    }
    if (const std::optional<SpareStroke> stroke = find(keysym, pressing)) {
      // The run counts on what the stroke yields: no keysym of the run may
      // go where it would change that.
      const bool shift = pressing.shift_held || stroke->press_shift;
      const bool one_level = at({stroke->keycode, stroke->group, true}) == 0;
      std::vector<std::size_t> touching;
      for (std::size_t i = 0; i < free.size(); ++i) {
        const SpareSlot& slot = free[i];
        if (blocked[i] || slot.keycode != stroke->keycode || slot.group != stroke->group) continue;
        if (slot.second_level ? shift : (!shift || one_level)) touching.push_back(i);
      }
      if (open - touching.size() < fresh.size()) break;
      for (std::size_t i : touching) blocked[i] = true;
      open -= touching.size();
    } else {
      if (fresh.size() == open) break;
      fresh.push_back(keysym);
    }
    uses[keysym] = 1;
  }
  std::stable_sort(fresh.begin(), fresh.end(),
                   [&](KeySymbol a, KeySymbol b) { return uses[a] > uses[b]; });
  SpareRun run{end, {}};
  std::size_t next = 0;
  for (KeySymbol keysym : fresh) {
    while (blocked[next]) ++next;
    run.bind.emplace_back(free[next++], keysym);
  }
  return run;
}

void SpareTable::apply(const SpareRun& run) {
  for (const auto& [slot, keysym] : run.bind) {
    syms_[index(slot.keycode)][cell(slot.group, slot.second_level)] = keysym;
  }
}

void SpareTable::sent(const SpareStroke& stroke, bool shift_in_state, Moment at_moment,
                      unsigned long receiver) {
  const std::size_t i = index(stroke.keycode);
  if (i == keycodes_.size()) return;
  const bool second_level = shift_in_state && at({stroke.keycode, stroke.group, true}) != 0;
  last_used_[i][cell(stroke.group, second_level)] = at_moment;
  pending_[Use{stroke.keycode, stroke.group, shift_in_state, receiver}] = at_moment;
  last_sent_ = std::max(last_sent_, at_moment);
}

std::map<unsigned long, Moment> SpareTable::pending_receivers() const {
  std::map<unsigned long, Moment> receivers;
  for (const auto& [use, moment] : pending_) {
    Moment& last = receivers[std::get<3>(use)];
    last = std::max(last, moment);
  }
  return receivers;
}

void SpareTable::read_by(unsigned long receiver, Moment before) {
  std::erase_if(pending_, [&](const auto& entry) {
    return std::get<3>(entry.first) == receiver && entry.second <= before;
  });
}

void SpareTable::read_before(Moment before) {
  std::erase_if(pending_, [&](const auto& entry) { return entry.second <= before; });
}

}  // namespace kavren::x11
