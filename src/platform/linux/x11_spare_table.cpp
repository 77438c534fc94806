#include "platform/linux/x11_spare_table.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace kavren::x11 {
namespace {

std::size_t cell(unsigned group, unsigned level) { return group * MOST_KEY_LEVELS + level; }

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

SpareTable::SpareTable(std::vector<unsigned> keycodes, unsigned levels)
    : keycodes_(std::move(keycodes)),
      levels_(std::clamp(levels, 1u, MOST_KEY_LEVELS)),
      syms_(keycodes_.size()),
      last_used_(keycodes_.size()) {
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
  return i < syms_.size() && slot.level < levels_ ? syms_[i][cell(slot.group, slot.level)] : 0;
}

bool SpareTable::has_levels(unsigned keycode, unsigned group) const {
  for (unsigned level = 1; level < levels_; ++level) {
    if (at({keycode, group, level}) != 0) return true;
  }
  return false;
}

KeySymbol SpareTable::yields(unsigned keycode, unsigned group, unsigned level) const {
  return at({keycode, group, has_levels(keycode, group) ? level : 0});
}

bool SpareTable::empty() const {
  return std::all_of(syms_.begin(), syms_.end(), [](const Syms& syms) {
    return std::all_of(syms.begin(), syms.end(), [](KeySymbol k) { return k == 0; });
  });
}

std::vector<unsigned> SpareTable::reachable(const Pressing& pressing) const {
  const unsigned all = levels_ - 1;
  const unsigned held = pressing.held & all;
  std::vector<unsigned> levels;
  for (unsigned level = 0; level < levels_; ++level) {
    if ((level & held) == held && (level & ~held & ~pressing.free) == 0) levels.push_back(level);
  }
  std::stable_sort(levels.begin(), levels.end(),
                   [](unsigned a, unsigned b) { return std::popcount(a) < std::popcount(b); });
  return levels;
}

std::optional<SpareStroke> SpareTable::find(KeySymbol keysym, const Pressing& pressing) const {
  const std::vector<unsigned> levels = reachable(pressing);
  for (unsigned group : group_order(pressing)) {
    for (unsigned level : levels) {
      for (unsigned keycode : keycodes_) {
        if (yields(keycode, group, level) == keysym) return SpareStroke{keycode, group, level};
      }
    }
  }
  return std::nullopt;
}

// A group with one level reads its first for every state; a keysym beyond
// the first level gives it levels, and each state reads its own.
bool SpareTable::touches(const SpareSlot& slot, unsigned level) const {
  const bool had_levels = has_levels(slot.keycode, slot.group);
  const unsigned reads_now = had_levels ? level : 0;
  const unsigned reads_then = had_levels || slot.level != 0 ? level : 0;
  return reads_then == slot.level || reads_then != reads_now;
}

bool SpareTable::may_take(const SpareSlot& slot) const {
  const auto first = pending_.lower_bound(Use{slot.keycode, slot.group, 0, 0});
  for (auto use = first; use != pending_.end() && std::get<0>(use->first) == slot.keycode &&
                         std::get<1>(use->first) == slot.group;
       ++use) {
    if (touches(slot, std::get<2>(use->first))) return false;
  }
  return true;
}

std::vector<SpareSlot> SpareTable::free_slots(const Pressing& pressing) const {
  std::vector<SpareSlot> slots;
  const std::vector<unsigned> levels = reachable(pressing);
  for (unsigned group : group_order(pressing)) {
    for (unsigned level : levels) {
      std::vector<SpareSlot> row;
      for (unsigned keycode : keycodes_) {
        const SpareSlot slot{keycode, group, level};
        if (may_take(slot)) row.push_back(slot);
      }
      // Empty slots first, then those unused longest: a keysym bound for an
      // earlier text may serve the next one.
      std::stable_sort(row.begin(), row.end(), [&](const SpareSlot& a, const SpareSlot& b) {
        const bool a_empty = at(a) == 0, b_empty = at(b) == 0;
        if (a_empty != b_empty) return a_empty;
        return last_used_[index(a.keycode)][cell(a.group, a.level)] <
               last_used_[index(b.keycode)][cell(b.group, b.level)];
      });
      slots.insert(slots.end(), row.begin(), row.end());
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
      std::vector<std::size_t> touching;
      for (std::size_t i = 0; i < free.size(); ++i) {
        const SpareSlot& slot = free[i];
        if (blocked[i] || slot.keycode != stroke->keycode || slot.group != stroke->group) continue;
        if (touches(slot, stroke->level)) touching.push_back(i);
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
    syms_[index(slot.keycode)][cell(slot.group, slot.level)] = keysym;
  }
}

void SpareTable::sent(const SpareStroke& stroke, Moment at_moment, unsigned long receiver) {
  const std::size_t i = index(stroke.keycode);
  if (i == keycodes_.size()) return;
  const unsigned read = has_levels(stroke.keycode, stroke.group) ? stroke.level : 0;
  last_used_[i][cell(stroke.group, read)] = at_moment;
  pending_[Use{stroke.keycode, stroke.group, stroke.level, receiver}] = at_moment;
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
