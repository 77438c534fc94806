#include "platform/linux/x11_spare_table.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace kavren::x11 {

void PrintTo(const SpareSlot& slot, std::ostream* out) {
  *out << "code " << slot.keycode << " group " << slot.group << " level " << slot.level;
}

namespace {

using Needs = std::vector<KeySymbol>;
using Clock = std::chrono::steady_clock;

Pressing plain(unsigned home = 0) {
  Pressing pressing;
  pressing.home_group = home;
  return pressing;
}

// One to `most` codes.
std::vector<unsigned> some_codes(std::mt19937& random, unsigned most) {
  std::vector<unsigned> codes;
  for (unsigned code = 0, count = 1 + random() % most; code < count; ++code)
    codes.push_back(20 + code);
  return codes;
}

// Plans the next run and writes it into the table.
SpareRun take(SpareTable& table, const Needs& needs, std::size_t begin, const Pressing& pressing) {
  SpareRun run = table.plan(needs, begin, pressing);
  table.apply(run);
  return run;
}

// Sends every spare key of needs[begin, end) the way typing does.
void send(SpareTable& table, const Needs& needs, std::size_t begin, std::size_t end,
          const Pressing& pressing, Moment at, unsigned long receiver = 1) {
  for (std::size_t i = begin; i < end; ++i) {
    if (needs[i] == 0) continue;
    const std::optional<SpareStroke> stroke = table.find(needs[i], pressing);
    ASSERT_TRUE(stroke) << "keysym " << needs[i] << " is not in the table";
    table.sent(*stroke, at, receiver);
  }
}

TEST(SpareTable, ATextThatNeedsNothingIsOneRunThatBindsNothing) {
  SpareTable table({10, 11});
  const SpareRun run = table.plan(Needs{0, 0, 0}, 0, plain());
  EXPECT_EQ(run.end, 3u);
  EXPECT_TRUE(run.bind.empty());
  EXPECT_TRUE(table.empty());
}

// The group in use takes the most used keysyms on its first level, then its
// second; ties in the order of first use.
TEST(SpareTable, TheMostUsedGoFirstToTheFirstLevelOfTheGroupInUse) {
  SpareTable table({10, 11});
  const SpareRun run = take(table, Needs{7, 0, 5, 9, 5, 0, 9, 5, 8, 6}, 0, plain(2));
  EXPECT_EQ(run.end, 10u);
  const std::vector<std::pair<SpareSlot, KeySymbol>> expected = {
      {{10, 2, 0}, 5}, {{11, 2, 0}, 9}, {{10, 2, 1}, 7}, {{11, 2, 1}, 8}, {{10, 0, 0}, 6},
  };
  EXPECT_EQ(run.bind, expected);
  EXPECT_EQ(table.yields(10, 2, 0), 5u);
  EXPECT_EQ(table.yields(10, 2, SHIFT_LEVEL), 7u);
  // The other groups in order; one with one level yields the same with Shift.
  EXPECT_EQ(table.yields(10, 0, SHIFT_LEVEL), 6u);
  EXPECT_EQ(table.find(7, plain(2)), (SpareStroke{10, 2, SHIFT_LEVEL}));
}

// One code, one group, both levels: two keysyms fit. A run ends where a third
// would not; the next run must wait while the keys sent through the code may
// be unread, then keeps the keysym it needs again where it is and takes the
// other slot.
TEST(SpareTable, ARunEndsWhereOneMoreWouldNotFitAndTheNextWaitsForTheReader) {
  SpareTable table({10});
  Pressing pressing = plain();
  pressing.only_group = 0;
  const Needs needs{1, 0, 2, 1, 0, 3, 3, 1, 0};
  const Moment start = Clock::now();
  const SpareRun first = take(table, needs, 0, pressing);
  EXPECT_EQ(first.end, 5u);
  ASSERT_EQ(first.bind.size(), 2u);
  send(table, needs, 0, first.end, pressing, start);
  EXPECT_EQ(table.plan(needs, 5, pressing).end, 5u);
  table.read_before(start);
  EXPECT_FALSE(table.pending());
  const KeySymbol at_first_level = table.yields(10, 0, 0);
  const SpareRun second = take(table, needs, 5, pressing);
  EXPECT_EQ(second.end, 9u);
  ASSERT_EQ(second.bind.size(), 1u);
  EXPECT_EQ(second.bind[0].second, 3u);
  EXPECT_EQ(table.yields(10, 0, 0), at_first_level == 1 ? 1u : 3u);
  EXPECT_EQ(table.yields(10, 0, SHIFT_LEVEL), at_first_level == 1 ? 3u : 1u);
}

// Keysyms bound for one text serve the next without a change of the map.
TEST(SpareTable, ALaterTextFindsWhatAnEarlierOneBound) {
  SpareTable table({10, 11, 12});
  const Moment start = Clock::now();
  const Needs first{4, 5, 6};
  take(table, first, 0, plain());
  send(table, first, 0, 3, plain(), start);
  const SpareRun again = table.plan(Needs{6, 0, 4}, 0, plain());
  EXPECT_EQ(again.end, 3u);
  EXPECT_TRUE(again.bind.empty());
  // A new keysym goes to a free slot, not over a pending one.
  const SpareRun more = take(table, Needs{6, 7}, 0, plain());
  ASSERT_EQ(more.bind.size(), 1u);
  EXPECT_EQ(table.yields(10, 0, 0), 4u);
  EXPECT_EQ(table.yields(11, 0, 0), 5u);
  EXPECT_EQ(table.yields(12, 0, 0), 6u);
}

// A key sent while the caller held Shift, through a group of one level,
// yields its keysym with Shift: no second level comes under it until it has
// been read, and with Shift held keysyms go to second levels only.
TEST(SpareTable, AKeySentWithShiftHeldKeepsWhatItYields) {
  SpareTable table({10});
  Pressing pressing = plain();
  pressing.only_group = 0;
  Pressing held = pressing;
  held.held = SHIFT_LEVEL;
  const Moment start = Clock::now();
  take(table, Needs{1}, 0, pressing);
  const std::optional<SpareStroke> first = table.find(1, held);
  EXPECT_EQ(first, (SpareStroke{10, 0, SHIFT_LEVEL}));
  table.sent(*first, start, 1);
  // Only the first level is free of pending keys, and it cannot take a
  // second keysym without giving the first away.
  EXPECT_EQ(table.plan(Needs{2}, 0, pressing).end, 0u);
  table.read_before(start);

  const SpareRun run = take(table, Needs{2}, 0, held);
  ASSERT_EQ(run.bind.size(), 1u);
  EXPECT_EQ(run.bind[0].first, (SpareSlot{10, 0, SHIFT_LEVEL}));
  EXPECT_EQ(table.find(2, held), (SpareStroke{10, 0, SHIFT_LEVEL}));
}

TEST(SpareTable, ReadersArePendingEachOnItsOwn) {
  SpareTable table({10, 11});
  const Moment start = Clock::now();
  const Needs needs{1, 2};
  take(table, needs, 0, plain());
  send(table, needs, 0, 1, plain(), start, 100);
  send(table, needs, 1, 2, plain(), start + std::chrono::milliseconds(5), 200);
  EXPECT_EQ(
      table.pending_receivers(),
      (std::map<unsigned long, Moment>{{100, start}, {200, start + std::chrono::milliseconds(5)}}));
  table.read_by(100, start + std::chrono::milliseconds(10));
  EXPECT_EQ(table.pending_receivers().size(), 1u);
  EXPECT_TRUE(table.pending_receivers().contains(200));
  EXPECT_EQ(table.last_sent(), start + std::chrono::milliseconds(5));
}

// Random texts typed run after run, with some of the sent keys read now and
// then, two, four or eight levels, their bits held or free at random: every
// key still pending yields what it yielded when it was sent, whatever the
// later runs bound, and every run's keys are in the table.
TEST(SpareTable, RandomTextsNeverChangeWhatAPendingKeyYields) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    SpareTable table(some_codes(random, 4), 2u << random() % 3);
    struct Sent {
      SpareStroke stroke;
      KeySymbol keysym;
      Moment at;
    };
    std::vector<Sent> pending;
    Moment now = Clock::now();
    for (int text = 0; text < 4; ++text) {
      Pressing pressing = plain(random() % KEY_GROUPS);
      for (unsigned bit = 1; bit < table.levels(); bit <<= 1) {
        if (random() % 5 == 0) pressing.held |= bit;
        if (random() % 4 == 0) pressing.free &= ~bit;
      }
      Needs needs(random() % 120);
      for (auto& need : needs) need = random() % 3 == 0 ? 0 : 1 + random() % 30;
      for (std::size_t begin = 0; begin < needs.size();) {
        now += std::chrono::milliseconds(1);
        const SpareRun run = take(table, needs, begin, pressing);
        for (const Sent& sent : pending) {
          ASSERT_EQ(table.yields(sent.stroke.keycode, sent.stroke.group, sent.stroke.level),
                    sent.keysym)
              << "round " << round << ": a pending key changed";
        }
        if (run.end == begin) {
          ASSERT_TRUE(table.pending()) << "round " << round << ": nothing fits an idle table";
          // The reader catches up with part or all of what it was sent.
          const Moment read = random() % 2 ? now : pending[random() % pending.size()].at;
          table.read_before(read);
          std::erase_if(pending, [&](const Sent& sent) { return sent.at <= read; });
          continue;
        }
        for (std::size_t i = begin; i < run.end; ++i) {
          if (needs[i] == 0) continue;
          const std::optional<SpareStroke> stroke = table.find(needs[i], pressing);
          ASSERT_TRUE(stroke) << "round " << round;
          ASSERT_EQ(stroke->level & pressing.held, pressing.held & (table.levels() - 1));
          ASSERT_EQ(stroke->level & ~pressing.held & ~pressing.free, 0u);
          ASSERT_EQ(table.yields(stroke->keycode, stroke->group, stroke->level), needs[i]);
          table.sent(*stroke, now, 1);
          pending.push_back({*stroke, needs[i], now});
        }
        begin = run.end;
      }
    }
  }
}

// With every key read as soon as it was sent, runs follow each other over the
// whole text and a run ends only where all slots hold its keysyms and the
// next one is new: as few runs as there can be.
TEST(SpareTable, RandomTextsAreCoveredByTheFewestRuns) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const std::vector<unsigned> codes = some_codes(random, 3);
    SpareTable table(codes, 2u << random() % 3);
    Pressing pressing = plain(random() % KEY_GROUPS);
    std::size_t levels = 1;
    for (unsigned bit = 1; bit < table.levels(); bit <<= 1) {
      if (random() % 4 == 0) {
        pressing.held |= bit;
      } else if (random() % 3 == 0) {
        pressing.free &= ~bit;
      } else {
        levels *= 2;
      }
    }
    if (random() % 2) pressing.only_group = pressing.home_group;
    const std::size_t slots = codes.size() * (pressing.only_group ? 1 : KEY_GROUPS) * levels;
    Needs needs(random() % 600);
    for (auto& need : needs) need = random() % 3 == 0 ? 0 : 1 + random() % 40;
    Moment now = Clock::now();
    for (std::size_t begin = 0; begin < needs.size();) {
      const SpareRun run = take(table, needs, begin, pressing);
      ASSERT_GT(run.end, begin) << "round " << round;
      std::set<KeySymbol> used;
      for (std::size_t i = begin; i < run.end; ++i) {
        if (needs[i] != 0) used.insert(needs[i]);
      }
      ASSERT_LE(used.size(), slots);
      if (run.end < needs.size()) {
        EXPECT_EQ(used.size(), slots) << "round " << round;
        EXPECT_FALSE(used.contains(needs[run.end])) << "round " << round;
      }
      send(table, needs, begin, run.end, pressing, now);
      table.read_before(now);
      now += std::chrono::milliseconds(1);
      begin = run.end;
    }
  }
}

}  // namespace
}  // namespace kavren::x11
