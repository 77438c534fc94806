#include "platform/linux/x11_text_pages.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kavren::x11 {
namespace {

// Most used first, so that they land in the group the layout is typed in;
// ties in the order of first use.
std::vector<KeySymbol> by_use(const std::vector<KeySymbol>& needs, std::size_t begin,
                              std::size_t end) {
  std::vector<KeySymbol> order;
  std::unordered_map<KeySymbol, std::size_t> uses;
  for (std::size_t i = begin; i < end; ++i) {
    if (needs[i] == 0) continue;
    if (uses[needs[i]]++ == 0) order.push_back(needs[i]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](KeySymbol a, KeySymbol b) { return uses[a] > uses[b]; });
  return order;
}

}  // namespace

std::vector<TextPage> plan_text_pages(const std::vector<KeySymbol>& needs, std::size_t capacity) {
  std::vector<TextPage> pages;
  std::size_t begin = 0;
  std::unordered_set<KeySymbol> on_page;
  for (std::size_t i = 0; i < needs.size(); ++i) {
    const KeySymbol keysym = needs[i];
    if (keysym == 0 || on_page.contains(keysym)) continue;
    if (on_page.size() == capacity && i > begin) {
      pages.push_back({begin, i, by_use(needs, begin, i)});
      begin = i;
      on_page.clear();
    }
    on_page.insert(keysym);
  }
  if (begin < needs.size())
    pages.push_back({begin, needs.size(), by_use(needs, begin, needs.size())});
  return pages;
}

}  // namespace kavren::x11
