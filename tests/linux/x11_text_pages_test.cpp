#include "platform/linux/x11_text_pages.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace kavren::x11 {
namespace {

using Needs = std::vector<KeySymbol>;

TEST(TextPages, NothingToBindIsOnePageAndNoTextNone) {
  EXPECT_TRUE(plan_text_pages({}, 4).empty());
  const auto pages = plan_text_pages(Needs{0, 0, 0}, 4);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].begin, 0u);
  EXPECT_EQ(pages[0].end, 3u);
  EXPECT_TRUE(pages[0].bind.empty());
}

TEST(TextPages, OnePageBindsTheMostUsedFirstTiesInOrderOfUse) {
  const auto pages = plan_text_pages(Needs{7, 0, 5, 9, 5, 0, 9, 5, 8}, 4);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].bind, (Needs{5, 9, 7, 8}));
}

TEST(TextPages, APageEndsWhereOneMoreKeysymWouldNotFit) {
  // Capacity 2: 1 and 2 fit, the layout's 0 and repeats stay on the page,
  // 3 starts the next one.
  const auto pages = plan_text_pages(Needs{1, 0, 2, 1, 0, 3, 3, 1, 0}, 2);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].begin, 0u);
  EXPECT_EQ(pages[0].end, 5u);
  EXPECT_EQ(pages[0].bind, (Needs{1, 2}));
  EXPECT_EQ(pages[1].begin, 5u);
  EXPECT_EQ(pages[1].end, 9u);
  EXPECT_EQ(pages[1].bind, (Needs{3, 1}));
}

// Random texts: the pages follow each other over the whole text, every page
// holds what its run needs and no more than fits, and there are as few pages
// as there can be (a page ends only where the next keysym would not fit).
TEST(TextPages, RandomTextsAreCoveredByTheFewestPages) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const std::size_t capacity = 1 + random() % 12;
    Needs needs(random() % 300);
    for (auto& need : needs) need = random() % 3 == 0 ? 0 : 1 + random() % 40;
    const auto pages = plan_text_pages(needs, capacity);
    std::size_t next = 0;
    for (const TextPage& page : pages) {
      ASSERT_EQ(page.begin, next);
      ASSERT_LT(page.begin, page.end);
      ASSERT_LE(page.bind.size(), capacity);
      std::set<KeySymbol> used;
      for (std::size_t i = page.begin; i < page.end; ++i) {
        if (needs[i] != 0) used.insert(needs[i]);
      }
      EXPECT_EQ(used, std::set<KeySymbol>(page.bind.begin(), page.bind.end()));
      if (page.end < needs.size()) {
        EXPECT_EQ(used.size(), capacity);
        EXPECT_FALSE(used.contains(needs[page.end]));
      }
      next = page.end;
    }
    EXPECT_EQ(next, needs.size());
  }
}

}  // namespace
}  // namespace kavren::x11
