// The participants' menus alone, over a multi-person conversation whose participants list is a
// list of their own: which commands are theirs and which they leave to the window, and whom a
// chosen contact group takes (the whole conversation from the toolbar, the selected people from
// the participants menu).

#include <gtest/gtest.h>

#include <QWidget>

#include <utility>
#include <vector>

#include "ChatConversation.h"
#include "ChatMemberTree.h"
#include "ChatMenus.h"
#include "ChatParticipantMenus.h"
#include "ChatParticipants.h"
#include "ContactPaneCalls.h"
#include "KnownPeople.h"
#include "TestSupport.h"
#include "contactviews/trees/UserList.h"

namespace {

using ChatMenus::Command;

class RecordingGroups : public ContactPaneCalls {
 public:
  RecordingGroups() { ContactPaneCalls::Register(this); }
  ~RecordingGroups() override { ContactPaneCalls::Register(nullptr); }
  bool UpdateContactGroupMembers(const std::vector<std::int32_t>& ids, std::int32_t groupId,
                                 std::int32_t, std::int32_t) override {
    filled.emplace_back(groupId, ids);
    return true;
  }
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> filled;
};

class ChatParticipantMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_chat.SetSession(kAlice, 91, {kBob, kCarol, kDave});
    m_list = new CUserList(&m_window);
    m_list->m_bMultiSelect = true;
    m_participants.Attach(*m_list);
    m_participants.Fill();
  }
  void TearDown() override { delete m_list; }

  KnownPeople m_people;
  RecordingGroups m_groups;
  QWidget m_window;
  ChatConversation m_chat{ChatKind::MultiPerson, kAlice};
  ChatParticipants m_participants{m_chat};
  CUserList* m_list = nullptr;
  ChatParticipantMenus m_menus{
      m_window, m_chat, m_participants,
      ChatParticipantMenus::WindowCalls{[] { return std::optional<PaneMenu>(); },
                                        [] { return true; }, [] { return QRect(); }}};
};

TEST_F(ChatParticipantMenusTest, TheWindowsCommandsAreLeftToIt) {
  for (Command command :
       {Command::Base, Command::Nothing, Command::SendWithEnter, Command::RemoveParticipant,
        Command::History, Command::Capture, Command::Voice, Command::GroupData}) {
    SCOPED_TRACE(static_cast<int>(command));
    EXPECT_FALSE(m_menus.Run({command, -1}));
  }
  // Nobody selected: the participants' commands are taken and do nothing.
  EXPECT_TRUE(m_menus.Run({Command::MailToSelected, -1}));
  EXPECT_TRUE(m_menus.Run({Command::CardOf, -1}));
  EXPECT_TRUE(m_groups.filled.empty());
}

TEST_F(ChatParticipantMenusTest, AChosenContactGroupTakesTheConversationOrTheSelection) {
  m_list->SelectItem(m_participants.Tree()->ItemOf(kCarol));
  struct Case {
    const char* what;
    bool fromToolbar;
    std::vector<std::int32_t> members;
  };
  const Case cases[] = {
      {"the toolbar's menu: the whole conversation", true, {kBob, kCarol, kDave}},
      {"the participants menu: the selection", false, {kCarol}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_groups.filled.clear();
    m_menus.SetContactGroupIds({11, -1, 13}, c.fromToolbar);
    EXPECT_EQ(m_menus.ContactGroupCount(), 3u);
    EXPECT_TRUE(m_menus.Run({Command::AddToContactGroup, 2}));
    // A group without an id takes nobody.
    EXPECT_TRUE(m_menus.Run({Command::AddToContactGroup, 1}));
    ASSERT_EQ(m_groups.filled.size(), 1u);
    EXPECT_EQ(m_groups.filled[0].first, 13);
    EXPECT_EQ(m_groups.filled[0].second, c.members);
  }
}

}  // namespace
