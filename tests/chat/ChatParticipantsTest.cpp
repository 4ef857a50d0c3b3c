// The participants of a conversation alone, over the directory of known people and a list of
// their own: whose records a conversation of each kind gives and in what order, how a person
// nobody knows is shown or left out, the public group's levels, and the selection without
// the user.

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "ChatConversation.h"
#include "ChatMemberTree.h"
#include "ChatParticipants.h"
#include "KnownPeople.h"
#include "TestSupport.h"
#include "contactviews/trees/UserList.h"

namespace {

constexpr std::int32_t kStranger = 4242;  // known to nobody

std::vector<std::int32_t> Ids(const std::vector<ContactInfo>& records) {
  std::vector<std::int32_t> ids;
  for (const ContactInfo& record : records)
    ids.push_back(record.m_nId);
  return ids;
}

class ChatParticipantsTest : public ::testing::Test {
 protected:
  static ChatConversation Group(ChatKind kind) {
    ChatConversation chat(kind, kAlice);
    chat.SetSession(kind == ChatKind::PublicGroup ? 0 : kBob, 77, {kBob, kStranger, kCarol});
    chat.GroupFields().master = kCarol;
    chat.GroupFields().admins = {kBob};
    return chat;
  }

  KnownPeople m_people;
};

TEST_F(ChatParticipantsTest, EachKindGivesItsRecordsWithTheUserLast) {
  struct Case {
    const char* what;
    ChatKind kind;
    std::vector<std::int32_t> ids;
  };
  const Case cases[] = {
      // A stranger is shown as his number in a multi-person conversation, left out of a group.
      {"multi-person", ChatKind::MultiPerson, {kBob, kStranger, kCarol, kAlice}},
      {"public group", ChatKind::PublicGroup, {kBob, kCarol, kAlice}},
      {"one-to-one", ChatKind::OneToOne, {kDave, kAlice}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatConversation chat = Group(c.kind);
    if (c.kind == ChatKind::OneToOne) chat.SetPeer(kDave);
    const ChatParticipants participants(chat);
    const std::vector<ContactInfo> records = participants.Records();
    EXPECT_EQ(Ids(records), c.ids);
    if (c.kind == ChatKind::MultiPerson) {
      EXPECT_EQ(records[1].m_strName, QString::number(kStranger));
      EXPECT_EQ(records[1].m_nState, -1);
    }
    if (c.kind == ChatKind::PublicGroup) {
      EXPECT_EQ(records[0].m_nMemberLevel, 2);  // bob administers
      EXPECT_EQ(records[1].m_nMemberLevel, 1);  // carol owns
      EXPECT_EQ(participants.LevelOf(kDave), 3);
    }
  }
}

TEST_F(ChatParticipantsTest, TheListShowsTheParticipantsAndTheSelectionLeavesTheUserOut) {
  ChatConversation chat = Group(ChatKind::PublicGroup);
  ChatParticipants participants(chat);
  // Before the list: nothing to fill, nobody selected.
  participants.Fill();
  EXPECT_EQ(participants.Tree(), nullptr);
  EXPECT_EQ(participants.Selected(), nullptr);
  EXPECT_TRUE(participants.SelectedAll().empty());

  QWidget window;
  auto* list = new CUserList(&window);
  list->m_bMultiSelect = true;
  participants.Attach(*list);
  participants.Fill();
  ASSERT_NE(participants.Tree(), nullptr);
  EXPECT_EQ(participants.Tree()->Count(), 3u);  // bob, carol, alice; the stranger left out
  ASSERT_NE(participants.Tree()->Find(kCarol), nullptr);
  EXPECT_EQ(participants.Tree()->Find(kCarol)->m_nMemberLevel, 1);

  // The user under the caret is nobody; bob is bob.
  list->SelectItem(participants.Tree()->ItemOf(kAlice));
  EXPECT_EQ(participants.Selected(), nullptr);
  list->SelectItem(participants.Tree()->ItemOf(kBob));
  ASSERT_NE(participants.Selected(), nullptr);
  EXPECT_EQ(participants.Selected()->m_nId, kBob);
  EXPECT_EQ(Ids(participants.SelectedAll()), (std::vector<std::int32_t>{kBob}));

  // Carol hands the group to bob: the shown levels follow.
  chat.GroupFields().master = kBob;
  chat.GroupFields().admins = {kCarol};
  participants.ApplyLevels();
  EXPECT_EQ(participants.Tree()->Find(kBob)->m_nMemberLevel, 1);
  EXPECT_EQ(participants.Tree()->Find(kCarol)->m_nMemberLevel, 2);
  delete list;  // the list goes before the records its items point to, as in the window
}

}  // namespace
