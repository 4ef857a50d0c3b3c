// The participants tree of group windows by person: a refill keeps the item and record of
// everybody who stays, deletes those of the people who left, appends the newcomers and leaves
// the rows in presence order; a presence or level change moves the one row it concerns, the
// others keeping their items, records, texts and relative order, and the shown rows are not
// laid out again.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ChatMemberTree.h"
#include "ContactListFunctions.h"
#include "contactviews/trees/UserList.h"

namespace {

struct Person {
  std::int32_t id;
  int state;  // 0 offline, 1 away, 2 online
  const char* name = "";
  const char* signature = "";
  int level = 3;
};

// What the tree shows of one person.
struct Shown {
  HTREEITEM item;
  const ContactInfo* record;
  QString text;
  bool operator==(const Shown&) const = default;
};

class ChatMemberTreeTest : public ::testing::Test {
 protected:
  ChatMemberTreeTest() {
    m_list.resize(240, 400);
    m_list.show();
  }
  void Fill(const std::vector<Person>& people) {
    std::map<std::int32_t, Person> known;
    std::vector<std::int32_t> ids;
    for (const Person& person : people) {
      known.emplace(person.id, person);
      ids.push_back(person.id);
    }
    m_tree.Fill(ids, [&](std::int32_t id, ContactInfo& record) {
      const auto found = known.find(id);
      if (found == known.end() || found->second.state < 0) return false;
      record.m_nId = id;
      record.m_nType = 2;
      record.m_nState = found->second.state;
      record.m_strName = QString::fromUtf8(found->second.name);
      record.m_strDescription = QString::fromUtf8(found->second.signature);
      record.m_nMemberLevel = found->second.level;
      return true;
    });
  }
  std::vector<std::int32_t> Order() const {
    std::vector<std::int32_t> ids;
    for (HTREEITEM item = m_list.GetRootItem(); item != HTREEITEM{};
         item = m_list.GetNextSiblingItem(item))
      ids.push_back(m_list.GetItemContact(item)->m_nId);
    return ids;
  }
  std::map<std::int32_t, Shown> Snapshot() const {
    std::map<std::int32_t, Shown> shown;
    for (HTREEITEM item = m_list.GetRootItem(); item != HTREEITEM{};
         item = m_list.GetNextSiblingItem(item)) {
      const ContactInfo* record = m_list.GetItemContact(item);
      shown[record->m_nId] = {item, record, m_list.GetItemText(item)};
    }
    return shown;
  }
  // Whether the rows are in presence order (and by level inside a class when levels count).
  bool InOrder(bool byLevel) const {
    int previous = -1;
    for (HTREEITEM item = m_list.GetRootItem(); item != HTREEITEM{};
         item = m_list.GetNextSiblingItem(item)) {
      const ContactInfo& record = *m_list.GetItemContact(item);
      const int key =
          static_cast<int>(ClassOfContact(record)) * 4 + (byLevel ? record.m_nMemberLevel : 0);
      if (key < previous) return false;
      previous = key;
    }
    return true;
  }
  static std::vector<std::int32_t> Without(std::vector<std::int32_t> ids, std::int32_t id) {
    std::erase(ids, id);
    return ids;
  }
  // Rows laid out from scratch so far (the list lays them out when asked for one).
  int Layouts() const { return (m_list.Items().RowCount(), m_list.Items().RowLayouts()); }

  CUserList m_list;
  ChatMemberTree m_tree{&m_list};
};

TEST_F(ChatMemberTreeTest, ARefillKeepsTheRowsOfThoseWhoStay) {
  struct Step {
    const char* what;
    std::vector<Person> people;
    std::vector<std::int32_t> order;
  };
  const Step steps[] = {
      {"first fill, online before away before offline",
       {{5, 2, "bob"}, {6, 1, "carol"}, {7, 2, "dave"}, {8, 0, "erin"}},
       {5, 7, 6, 8}},
      {"carol left, frank came",
       {{5, 2, "bob"}, {7, 2, "dave"}, {8, 0, "erin"}, {9, 2, "frank"}},
       {5, 7, 9, 8}},
      {"bob went offline, frank is listed twice",
       {{5, 0, "bob"}, {7, 2, "dave"}, {8, 0, "erin"}, {9, 2, "frank"}, {9, 2, "frank"}},
       {7, 9, 5, 8}},
      {"dave took a signature, erin is unknown now",
       {{5, 0, "bob"}, {7, 2, "dave", "在开会"}, {8, -1}, {9, 2, "frank"}},
       {7, 9, 5}},
      {"everybody left", {}, {}},
  };
  std::map<std::int32_t, Shown> before;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Fill(step.people);
    EXPECT_EQ(Order(), step.order);
    const std::map<std::int32_t, Shown> after = Snapshot();
    EXPECT_EQ(m_tree.Count(), step.order.size());
    for (const auto& [id, shown] : after) {
      EXPECT_EQ(m_tree.ItemOf(id), shown.item);
      EXPECT_EQ(m_tree.Find(id), shown.record);
      EXPECT_EQ(shown.text, PersonRowText(*shown.record));
      const auto kept = before.find(id);
      if (kept == before.end()) continue;
      // The person's item and record are the ones shown before.
      EXPECT_EQ(shown.item, kept->second.item) << id;
      EXPECT_EQ(shown.record, kept->second.record) << id;
    }
    before = after;
  }
  EXPECT_EQ(m_list.GetCount(), 0);
}

TEST_F(ChatMemberTreeTest, APresenceChangeMovesOneRow) {
  // 60 members: every third online, every third away, the rest offline.
  std::vector<Person> people;
  for (std::int32_t id = 100; id < 160; ++id)
    people.push_back({id, id % 3 == 0 ? 2 : id % 3 == 1 ? 1 : 0, "member"});
  struct Case {
    const char* what;
    std::int32_t id;
    int state;
    bool listed;
  };
  const Case cases[] = {
      {"online goes offline", 102, 0, true},  {"offline comes online", 104, 2, true},
      {"away comes online", 103, 2, true},    {"online goes away", 159, 1, true},
      {"the last offline row", 158, 2, true}, {"no change", 105, 2, true},
      {"somebody not listed", 999, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(people);
    ASSERT_TRUE(InOrder(false));
    const std::vector<std::int32_t> order = Order();
    const std::map<std::int32_t, Shown> before = Snapshot();
    const int layouts = Layouts();
    EXPECT_EQ(m_tree.ApplyPresence(c.id, c.state, 0), c.listed);
    EXPECT_TRUE(InOrder(false));
    // Every row keeps its item, record and text; the others keep their order.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Without(Order(), c.id), Without(order, c.id));
    if (c.listed) {
      EXPECT_EQ(m_tree.Find(c.id)->m_nState, c.state);
    }
    // The row moved among the shown rows in place.
    EXPECT_EQ(Layouts(), layouts);
    // Back as it was for the next case.
    for (const Person& person : people)
      if (person.id == c.id) m_tree.ApplyPresence(c.id, person.state, 0);
  }
}

TEST_F(ChatMemberTreeTest, ALevelChangeMovesOnlyTheRowsWhoseLevelChanged) {
  m_list.m_bResortTexts = true;
  // The owner 10, administrators 11 and 12, members 13 to 19; all online but 14 and 15.
  std::vector<Person> people{{10, 2, "owner", "", 1}, {11, 2, "a", "", 2}, {12, 2, "b", "", 2}};
  for (std::int32_t id = 13; id < 20; ++id)
    people.push_back({id, id == 14 || id == 15 ? 0 : 2, "m"});
  Fill(people);
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{10, 11, 12, 13, 16, 17, 18, 19, 14, 15}));
  const std::map<std::int32_t, Shown> before = Snapshot();
  // 13 takes the group over: 10 becomes an administrator in 13's place.
  std::map<std::int32_t, std::int32_t> levels{{13, 1}, {10, 2}, {11, 2}, {12, 2}};
  m_tree.ApplyLevels([&](std::int32_t id) { return levels.contains(id) ? levels[id] : 3; });
  EXPECT_TRUE(InOrder(true));
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{13, 10, 11, 12, 16, 17, 18, 19, 14, 15}));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(m_tree.Find(13)->m_nMemberLevel, 1);
  EXPECT_EQ(m_tree.Find(10)->m_nMemberLevel, 2);
  // An offline member made an administrator moves inside the offline rows only.
  levels[15] = 2;
  m_tree.ApplyLevels([&](std::int32_t id) { return levels.contains(id) ? levels[id] : 3; });
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{13, 10, 11, 12, 16, 17, 18, 19, 15, 14}));
}

TEST_F(ChatMemberTreeTest, TheSelectionStaysWithItsPersonThroughARefill) {
  Fill({{5, 2, "bob"}, {6, 2, "carol"}, {7, 2, "dave"}});
  m_list.SelectItem(m_tree.ItemOf(7));
  // bob leaves above dave: the selected row is still dave's.
  Fill({{6, 2, "carol"}, {7, 2, "dave"}});
  ASSERT_NE(m_list.GetSelectedItem(), HTREEITEM{});
  EXPECT_EQ(m_list.GetItemContact(m_list.GetSelectedItem())->m_nId, 7);
  // dave leaves: nothing stays selected.
  Fill({{6, 2, "carol"}});
  EXPECT_EQ(m_list.GetSelectedItem(), HTREEITEM{});
}

}  // namespace
