/*
 * Checks the circular tab order apart from any window: BuildTabRing turns a list of stops into
 * linked entries, and WalkTabRing follows those links to the next stop that a callback accepts.
 * Links are plain addresses, so the tests also hand the walk rings that are damaged. In each of
 * those it must stop and return null.
 */
#include <gtest/gtest.h>

#include <set>

#include "TabRing.h"

namespace {

int a, b, c, d;  // identities of ring objects

TEST(TabRing, BuildLinksNeighboursAndEnds) {
  const auto ring = BuildTabRing({{&a, 1}, {&b, 0}, {&c, 1}});
  // The fields are flag, object, previous, next. The first entry's previous is the last object and
  // the last entry's next is the first. A lone stop gives no ring.
  const std::vector<TabRingEntry> expected = {{1, &a, &c, &b}, {0, &b, &a, &c}, {1, &c, &b, &a}};
  EXPECT_EQ(ring, expected);
  EXPECT_TRUE(BuildTabRing({{&a, 1}}).empty());
  EXPECT_TRUE(BuildTabRing({}).empty());
}

TEST(TabRing, WalkTable) {
  const auto ring = BuildTabRing({{&a, 1}, {&b, 1}, {&c, 1}, {&d, 1}});
  struct Case {
    const char* name;
    const void* from;
    bool forward;
    std::set<const void*> blocked;
    const void* expected;
  };
  const std::vector<Case> cases = {
      {"next stop", &a, true, {}, &b},
      {"last wraps to first", &d, true, {}, &a},
      {"first goes back to last", &a, false, {}, &d},
      {"disabled or hidden stops are skipped", &a, true, {&b, &c}, &d},
      {"skipping backward", &a, false, {&d, &c}, &b},
      {"only the start is focusable: back to itself", &a, true, {&b, &c, &d}, &a},
      {"nothing focusable leaves the focus", &a, true, {&a, &b, &c, &d}, nullptr},
      {"an object outside the ring", &ring, true, {}, nullptr},
  };
  for (const Case& k : cases) {
    const TabRingEntry* entry = WalkTabRing(ring, k.from, k.forward, [&](const TabRingEntry& e) {
      return !k.blocked.count(e.pObject);
    });
    EXPECT_EQ(entry ? entry->pObject : nullptr, k.expected) << k.name;
  }
}

TEST(TabRing, BrokenLinksEndTheWalk) {
  // A link to an object without an entry, an empty link, and entries that never lead back.
  const std::vector<TabRingEntry> dangling = {{1, &a, &b, &c}, {1, &b, &a, &a}};
  auto any = [](const TabRingEntry&) { return true; };
  auto none = [](const TabRingEntry&) { return false; };
  EXPECT_EQ(WalkTabRing(dangling, &a, true, any), nullptr);
  const std::vector<TabRingEntry> empty = {{1, &a, nullptr, nullptr}};
  EXPECT_EQ(WalkTabRing(empty, &a, true, any), nullptr);
  // Forward from a the links run b, c, b, c and miss the start, so returning to it cannot be the
  // sole end condition.
  const std::vector<TabRingEntry> loop = {{1, &a, &b, &b}, {1, &b, &c, &c}, {1, &c, &b, &b}};
  EXPECT_EQ(WalkTabRing(loop, &a, true, none), nullptr);
}

}  // namespace
