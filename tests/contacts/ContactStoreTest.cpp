/*
 * Exercises the contact store that sits between the contact table and the lists on screen: lookups
 * with their fallbacks, rebuilding, and the order of persons by presence. Rows are inserted first
 * and Rebuild loads them into the cache; after that, presence calls change the cached persons and
 * move their rows, and listeners are told of each change. The fixture's m_heard records those
 * notices, so tests clear its moves before the step they measure. The last test compares the list,
 * which the store updates step by step, with a full stable sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ContactListFunctions.h"
#include "ContactsTestSupport.h"
#include "SignInValues.h"

namespace {

class ContactLookup : public ContactsFixture {
 protected:
  void SetUp() override {
    // Built-in avatar indexes therefore run from 0 to 59, which makes 60 the first invalid one and
    // 59 the last valid one in the rows below.
    m_store.SetBuiltInAvatarCount(60);
    AddContact(
        {.id = 1001, .account = u"me@demo.pelquardo"_qs, .nickname = u"Me"_qs, .domain = {}});
    AddPersons(1002, 2);
    AddContact({.id = 1010, .account = u"gone@demo.pelquardo"_qs, .nickname = u"Gone"_qs});
    Exec(u"UPDATE contact SET type=0 WHERE id=1010"_qs);
    AddContact({.id = 1011, .account = u"noname@demo.pelquardo"_qs, .nickname = {}});
    Exec(u"UPDATE contact SET type=0 WHERE id=1011"_qs);
    AddContact({.id = 1020, .nickname = u"Own picture"_qs, .avatar = 10000});
    AddContact({.id = 1021, .nickname = u"At the count"_qs, .avatar = 60});
    AddContact({.id = 1022, .nickname = u"Negative"_qs, .avatar = -3});
    AddContact({.id = 1023, .nickname = u"Last built-in"_qs, .avatar = 59});
    AddContact({.id = 7, .type = 1, .nickname = u"Sales"_qs});
    // One visitor for each type from 1 to 4. They live in their own table, so Rebuild does not
    // bring them into the cache.
    for (const auto& [id, type] : {std::pair{5001, 1}, {5002, 2}, {5003, 3}, {5004, 4}}) {
      Exec(
          u"INSERT INTO visitor (id,type,remark,last_login_province,last_login_city,"
          u"session_state,reply_state) VALUES (?,?,'vip','Zhejiang','Hangzhou',1,0)"_qs,
          {id, type});
    }
    ASSERT_TRUE(m_store.Rebuild());
    ASSERT_TRUE(m_store.LoadOwnContact(1001));
    // This login name becomes the own account once AccountIsMailAddress is false.
    m_store.OwnRecord().EditDetails().m_strLoginName = u"alice"_qs;
  }
};

// useTable is passed on to GetContactInfo and allows it to read the database when the cache has no
// entry; presetName is what the caller's record holds before the call. A wantId of -1 means that
// nothing was found.
struct LookupCase {
  const char* what;
  std::int32_t id;
  bool useTable;
  QString presetName;
  std::int32_t wantId;
  QString wantName;
  std::int32_t wantAvatar;
  bool wantVisitor;
};

}  // namespace

TEST_F(ContactLookup, SourceOrderAndFallbacks) {
  // The order matters for 1010 and 5002: each is first read from the table and later looked up in
  // the cache alone, where it is still unknown. A table lookup therefore fills the caller's record
  // without adding it to the cache.
  const LookupCase cases[] = {
      {"a person of the cache", 1002, false, {}, 1002, u"P1002"_qs, 0, false},
      {"unknown, cache only: the decimal id", 4242, false, {}, -1, u"4242"_qs, 0, false},
      {"unknown, cache only: a preset name is replaced", 4242, false, u"Mine"_qs, -1, u"4242"_qs, 0,
       false},
      {"unknown anywhere, from the table: the preset name stays", 4242, true, u"Mine"_qs, -1,
       u"Mine"_qs, 0, false},
      {"unknown anywhere, from the table", 4242, true, {}, -1, u"4242"_qs, 0, false},
      {"a removed person is read from the table", 1010, true, {}, 1010, u"Gone"_qs, 0, false},
      {"a removed person is not in the cache", 1010, false, {}, -1, u"1010"_qs, 0, false},
      {"a table row without a name gets the decimal id",
       1011,
       true,
       {},
       1011,
       u"1011"_qs,
       0,
       false},
      {"own picture kept", 1020, false, {}, 1020, u"Own picture"_qs, 10000, false},
      {"an index at the picture count reads as 0",
       1021,
       false,
       {},
       1021,
       u"At the count"_qs,
       0,
       false},
      {"a negative index reads as 0", 1022, false, {}, 1022, u"Negative"_qs, 0, false},
      {"the last built-in index stays", 1023, false, {}, 1023, u"Last built-in"_qs, 59, false},
      {"a WeChat visitor", 5001, true, {}, 5001, u"访客5001"_qs, 10000, true},
      {"a web-site visitor", 5002, true, {}, 5002, u"访客5002"_qs, 68, true},
      {"an app visitor", 5003, true, {}, 5003, u"访客5003"_qs, 69, true},
      {"the other app channel", 5004, true, {}, 5004, u"访客5004"_qs, 70, true},
      {"a visitor needs the table lookup", 5002, false, {}, -1, u"5002"_qs, 0, false},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    ContactInfo info;
    info.m_strName = c.presetName;
    m_store.GetContactInfo(c.id, info, c.useTable);
    EXPECT_EQ(info.m_nId, c.wantId);
    EXPECT_EQ(info.m_strName, c.wantName);
    EXPECT_EQ(info.m_nAvatar, c.wantAvatar);
    EXPECT_EQ(info.m_bIsVisitor, c.wantVisitor ? 1 : 0);
  }
}

TEST_F(ContactLookup, VisitorRecordCarriesItsDetails) {
  ContactInfo info;
  m_store.GetContactInfo(5002, info, true);
  EXPECT_EQ(info.m_nVisitorType, 2);
  EXPECT_EQ(info.m_strDescription, u"vip"_qs);
  EXPECT_EQ(info.Details().m_strProvince, u"Zhejiang"_qs);
  EXPECT_EQ(info.Details().m_strCity, u"Hangzhou"_qs);
  EXPECT_EQ(info.m_bVisitorSessionOpen, 1);
  EXPECT_EQ(info.m_bVisitorReplied, 0);
  // A visitor entry of the cache gets its avatar by source as well.
  ContactInfo cached = info;
  // A stored avatar of 3 would be a valid built-in index for a person, but a visitor of type 2
  // reads as 68 whatever the entry holds.
  cached.m_nAvatar = 3;
  // Needed because the table lookup above leaves the cache unchanged.
  m_store.PutCached(cached);
  ContactInfo again;
  m_store.GetContactInfo(5002, again, false);
  EXPECT_EQ(again.m_nId, 5002);
  EXPECT_EQ(again.m_nAvatar, 68);
}

TEST_F(ContactLookup, OwnRecordAndItsAccount) {
  ContactInfo info;
  m_store.GetContactInfo(1001, info, false);
  EXPECT_EQ(info.m_nId, 1001);
  EXPECT_EQ(info.m_strAccount, u"me@demo.pelquardo"_qs);
  EXPECT_EQ(info.m_strDomain, u"demo.pelquardo"_qs);  // from the account: the row has none
  AccountIsMailAddress = false;                       // a numeric account from the route
  ContactInfo numeric;
  // The setting is consulted at lookup time: the same loaded record now yields the login name
  // without being loaded again.
  m_store.GetContactInfo(1001, numeric, false);
  EXPECT_EQ(numeric.m_strAccount, u"alice"_qs);
}

TEST_F(ContactLookup, ListMarkSurvivesAndMissingEntriesDoNotGrowTheCache) {
  ContactInfo info;
  // The mark belongs to the caller's record, so filling in the person's data must not reset it.
  info.m_bListMark = 1;
  m_store.GetContactInfo(1003, info, false);
  EXPECT_EQ(info.m_bListMark, 1);
  EXPECT_EQ(info.m_strName, u"P1003"_qs);

  ContactInfo removed;
  removed.m_nId = -1;
  removed.m_bIsVisitor = 1;
  m_store.PutCached(removed);  // an entry with id -1 counts as absent
  ContactInfo none;
  m_store.GetContactInfo(-1, none, false);
  EXPECT_EQ(none.m_nId, -1);
  EXPECT_EQ(none.m_strName, u"-1"_qs);
  // A lookup that inserted an empty entry for each unknown id would add up to a hundred persons
  // here.
  const int persons = m_store.PersonCount();
  for (int id = 90000; id < 90100; ++id) {
    ContactInfo unknown;
    m_store.GetContactInfo(id, unknown, false);
  }
  EXPECT_EQ(m_store.PersonCount(), persons);
  EXPECT_EQ(m_store.FindCached(90000), nullptr);
}

TEST_F(ContactLookup, RebuildKeepsPresenceAndVisitorsAndDropsDeletedPersons) {
  // States set here must outlive the second Rebuild, which reads the table anew. 1002 keeps its 2,
  // while the -1 of 1003 falls back to 0.
  ASSERT_TRUE(m_store.ApplyPresence(1002, 2, 0));
  ASSERT_TRUE(m_store.ApplyPresence(1003, -1, 0));
  ContactInfo visitor;
  m_store.GetContactInfo(5003, visitor, true);
  m_store.PutCached(visitor);
  Exec(u"DELETE FROM contact WHERE id=1020"_qs);
  // A presence reported before the person reached the table is applied when it arrives.
  EXPECT_FALSE(m_store.ApplyPresence(1030, 1, 0));
  // The row arrives after its presence, which the store refused with false but remembered.
  AddPersons(1030, 1);
  ASSERT_TRUE(m_store.Rebuild());
  EXPECT_EQ(m_store.FindCached(1030)->m_nState, 1);
  EXPECT_EQ(m_store.FindCached(1002)->m_nState, 2);
  EXPECT_EQ(m_store.FindCached(1003)->m_nState, 0);  // unknown is not carried over
  EXPECT_EQ(m_store.FindCached(1020), nullptr);
  ASSERT_NE(m_store.FindCached(5003), nullptr);
  EXPECT_EQ(m_store.PersonRow(5003), -1);  // visitors are no rows of the person list
  // 1002 is the only person online and so takes the first row.
  EXPECT_EQ(m_store.PersonAt(0).m_nId, 1002);
  EXPECT_EQ(m_store.Departments().size(), 1u);
  EXPECT_EQ(m_store.Departments()[0].m_strName, u"Sales"_qs);
  // Departments and removed persons do not become rows; only type 2 does.
  for (int row = 0; row < m_store.PersonCount(); ++row) {
    EXPECT_EQ(m_store.PersonAt(row).m_nType, 2);
    EXPECT_EQ(m_store.PersonAt(row).m_bMergedMember, 1);
  }
  // One rebuild from SetUp and one from this test.
  EXPECT_EQ(m_heard.rebuilt, 2);
  // Avatar preload: each own-picture id once, however often the list is rebuilt.
  EXPECT_EQ(std::count(m_store.AvatarPreloadIds().begin(), m_store.AvatarPreloadIds().end(), 1020),
            1);
}

// Presence order: [offline A, online B, away C, phone D, unset E, online F] lists
// [B, F, D, C, A, E]; the store moves one row per change and says from where to where.
class PresenceOrder : public ContactsFixture {};

TEST_F(PresenceOrder, OrderAndMoves) {
  AddPersons(1, 6);  // A..F = 1..6
  ASSERT_TRUE(m_store.Rebuild());
  // Each entry is id, state and phone state. State 2 is online, 1 away, 0 offline and -1 unset; a
  // phone state of 2 lifts an offline person above those who are away.
  const std::tuple<std::int32_t, std::int32_t, std::int32_t> presence[] = {
      {1, 0, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0, 2}, {5, -1, 0}, {6, 2, 0}};
  for (const auto& [id, state, phone] : presence)
    ASSERT_TRUE(m_store.ApplyPresence(id, state, phone));
  std::vector<std::int32_t> order;
  for (int row = 0; row < m_store.PersonCount(); ++row)
    order.push_back(m_store.PersonAt(row).m_nId);
  EXPECT_EQ(order, (std::vector<std::int32_t>{2, 6, 4, 3, 1, 5}));

  // The free sorting function gets the same six presences in table order and must agree with the
  // order the store reached one change at a time.
  std::vector<ContactInfo> values;
  for (const auto& [id, state, phone] : presence) {
    ContactInfo info;
    info.m_nId = id;
    info.m_nState = state;
    info.m_nPhoneState = phone;
    values.push_back(info);
  }
  SortContactsByPresence(values);
  std::vector<std::int32_t> sorted;
  for (const ContactInfo& info : values)
    sorted.push_back(info.m_nId);
  EXPECT_EQ(sorted, order);

  // Drops the six moves recorded while the presences were set up.
  m_heard.moves.clear();
  ASSERT_TRUE(m_store.ApplyPresence(1, 2, 0));  // A comes online: behind B (table order), before F
  // Within the online class the table order decides, so 1 goes from row 4 to row 0, ahead of 2 and
  // 6. That pushes 6 from row 1 to row 2.
  EXPECT_EQ(m_heard.moves, (std::vector<PresenceMove>{{1, 4, 0}}));
  EXPECT_EQ(m_store.PersonRow(6), 2);
  EXPECT_FALSE(m_store.ApplyPresence(99, 2, 0));
}

// Every subscriber hears each change once, in the order they came: a single notice as a move
// (an id the store does not hold yet too, for the panes' stranger rows), a presence list and
// everybody going offline as one reset each; a listener that left, even while another was
// being told, hears nothing more.
TEST_F(PresenceOrder, EverySubscriberHearsEachChangeOnce) {
  AddPersons(1, 3);
  ASSERT_TRUE(m_store.Rebuild());
  // Records like any listener, then removes another one from inside the callback, so the store's
  // list of subscribers changes while it is being walked.
  struct Leaving : RecordingStoreListener {
    CContactStore* store = nullptr;
    ContactStoreListener* other = nullptr;
    void PresenceChanged(const PresenceChange& change) override {
      RecordingStoreListener::PresenceChanged(change);
      store->Unsubscribe(other);
    }
  };
  RecordingStoreListener later;
  Leaving leaving;
  leaving.store = &m_store;
  leaving.other = &later;
  // Subscribed before "later" and so told first, which gives it the chance to remove "later"
  // before its turn.
  m_store.Subscribe(&leaving);
  m_store.Subscribe(&later);
  m_store.Subscribe(&later);  // once only
  m_heard.moves.clear();

  // Returns false because 99 is not held, yet listeners still get the notice, with -1 for both
  // rows.
  EXPECT_FALSE(m_store.ApplyPresence(99, 2, 0));
  EXPECT_EQ(m_heard.moves, (std::vector<PresenceMove>{{99, -1, -1}}));
  EXPECT_EQ(leaving.moves, m_heard.moves);
  EXPECT_TRUE(later.moves.empty());  // unsubscribed by the listener before it

  // The single Unsubscribe had removed it completely despite the double Subscribe, so it has to
  // join again to hear the resets.
  m_store.Subscribe(&later);
  m_store.ApplyPresenceList({{1, 2, 0}, {2, 1, 0}});
  m_store.MarkAllOffline();
  // Two persons in one list make one reset, and everybody going offline makes the second.
  EXPECT_EQ(m_heard.resets, 2);
  EXPECT_EQ(later.resets, 2);
  EXPECT_EQ(m_store.PersonAt(0).m_nId, 1);

  // The store belongs to the fixture and outlives these local listeners, so both leave before the
  // test ends.
  m_store.Unsubscribe(&later);
  m_store.Unsubscribe(&leaving);
  ASSERT_TRUE(m_store.ApplyPresence(2, 2, 0));
  // The notice for 99 and this one for 2; "leaving" heard only the first.
  EXPECT_EQ(m_heard.moves.size(), 2u);
  EXPECT_EQ(later.moves.size(), 0u);
  EXPECT_EQ(leaving.moves.size(), 1u);
}

// Random presence changes and added persons keep the list in class order, table order inside
// each class; each move names the rows before and after it, and every row's person names that
// row. Everybody offline leaves the table order.
TEST_F(PresenceOrder, RandomChangesKeepClassAndTableOrder) {
  AddPersons(1, 60);
  ASSERT_TRUE(m_store.Rebuild());
  // Sorts a copy of the table order by class, stably, and compares it row by row. PersonAt and
  // PersonRow are both checked, since each must be the inverse of the other.
  const auto expectListed = [this](int step) {
    std::vector<ContactInfo> expected = m_store.PersonsInTableOrder();
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return ClassOfContact(a) < ClassOfContact(b);
    });
    ASSERT_EQ(m_store.PersonCount(), static_cast<int>(expected.size())) << step;
    for (int row = 0; row < m_store.PersonCount(); ++row) {
      ASSERT_EQ(m_store.PersonAt(row).m_nId, expected[static_cast<std::size_t>(row)].m_nId)
          << "step " << step << " row " << row;
      ASSERT_EQ(m_store.PersonRow(expected[static_cast<std::size_t>(row)].m_nId), row) << step;
    }
  };
  const std::pair<std::int32_t, std::int32_t> presences[] = {{0, 0},  {2, 0}, {1, 0}, {0, 2},
                                                             {-1, 0}, {2, 2}, {1, 2}};
  // The fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
  std::mt19937 random(35);
  std::int32_t nextId = 1000;
  for (int step = 0; step < 300; ++step) {
    const auto [state, phone] = presences[random() % std::size(presences)];
    // Steps 39, 79 and so on up to 279 add seven persons, whose ids from 1000 cannot clash with 1
    // to 60. They arrive with a presence already set and must be placed in its class.
    if (step % 40 == 39) {
      ContactInfo added;
      added.m_nId = nextId++;
      added.m_nType = 2;
      added.m_nState = state;
      added.m_nPhoneState = phone;
      m_store.PutCached(added);
    } else {
      const std::int32_t id =
          m_store.PersonsInTableOrder()[random() % m_store.PersonsInTableOrder().size()].m_nId;
      // Read before the change, because the expected move needs the old row. A notice is also due
      // when the person stays on the same row; both numbers are then equal.
      const int from = m_store.PersonRow(id);
      m_heard.moves.clear();
      ASSERT_TRUE(m_store.ApplyPresence(id, state, phone));
      EXPECT_EQ(m_heard.moves, (std::vector<PresenceMove>{{id, from, m_store.PersonRow(id)}}));
    }
    if (step % 10 == 0) expectListed(step);
  }
  expectListed(300);
  // Puts everybody in one class, leaving table order as the only criterion.
  m_store.MarkAllOffline();
  for (int row = 0; row < m_store.PersonCount(); ++row)
    EXPECT_EQ(m_store.PersonAt(row).m_nId, m_store.PersonsInTableOrder()[row].m_nId);
}
