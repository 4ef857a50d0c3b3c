// The four kinds of conversation window as the program opens them: one-to-one and visitor
// windows from a contact, a multi-person session from its member list and a public group
// through the group windows of the contact panes. Each opens at its kind's size with its
// panel, toolbar, title, status, picture and (for groups) participants tree, and follows
// presence changes when the main window refreshes it.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFrame.h"
#include "ChatPeople.h"
#include "ChatWindowsForMainWindow.h"
#include "GeneratedSkin.h"
#include "KnownPeople.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/trees/UserList.h"

namespace {

using namespace ChatElement;

class ChatKindsTest : public ::testing::Test {
 protected:
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
  // The contact panes' group windows, made after the chat windows as the program makes them.
  GroupWindows m_groups;

  void SetUp() override { m_groups.Register(); }

  CChatDlg* Open(ChatKind kind) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    switch (kind) {
      case ChatKind::OneToOne:
        setup.peerId = kBob;
        break;
      case ChatKind::Visitor:
        setup.peerId = kVisitor;
        break;
      case ChatKind::MultiPerson:
        setup.multiPerson = true;
        setup.creatorId = kBob;
        setup.chatId = 77;
        setup.members = {kBob, 77, kBob, kCarol, kDave};
        break;
      case ChatKind::PublicGroup: {
        PublicGroupInfo group;
        group.sid = 4242;
        group.name = QStringLiteral("研发群");
        group.master = kBob;
        group.admin = QStringLiteral("6");
        // 99 is unknown and the user is no member of her own window's list.
        group.member = QStringLiteral("1,5,6,7,8,99");
        return m_windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
      }
    }
    return m_windows.Window(ChatDlgCalls::Current().CreateChatDlg(setup));
  }
};

struct KindCase {
  const char* name;
  ChatKind kind;
  QSize size;
  int panel;
  const char* title;
  const char* status;
  std::set<int> shown;
  std::set<int> hidden;
  int members;  // items of the participants tree; -1 none
};

const KindCase kKinds[] = {
    {"one-to-one",
     ChatKind::OneToOne,
     {639, 556},
     190,
     "bob",
     "[在线]",
     {kVoice, kParticipants, kShake, kSendFile},
     {kLeave, kGroupSettings, kVote, kTransferVisitor, kAddTo, kVideo, kBlockTips},
     -1},
    {"visitor",
     ChatKind::Visitor,
     {739, 556},
     290,
     "官网(访客900)",
     "",
     {kTransferVisitor},
     {kVoice, kParticipants, kAddTo, kVideo, kAddFriend, kSendFile, kLeave},
     -1},
    {"multi-person",
     ChatKind::MultiPerson,
     {639, 556},
     190,
     "多人对话(4人)",
     "[在线:3 离开:1 离线:0]",
     {kParticipants, kLeave, kVoice},
     {kShake, kVote, kGroupSettings, kTransferVisitor},
     4},
    {"public-group",
     ChatKind::PublicGroup,
     {639, 556},
     190,
     "研发群(5人)",
     "群号：4242",
     {kVoice, kVote},
     {kParticipants, kLeave, kShake, kAddTo, kTransferVisitor},
     5},
};

TEST_F(ChatKindsTest, EachKindOpensWithItsSizePanelToolbarAndCaption) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    CChatDlg* window = Open(c.kind);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Conversation().Kind(), c.kind);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), c.size);
    EXPECT_EQ(window->Frame().Placed().rightLen, c.panel);
    EXPECT_EQ(window->Frame().Caption().title, QString::fromUtf8(c.title));
    EXPECT_EQ(window->Frame().Caption().status, QString::fromUtf8(c.status));
    for (int id : c.shown)
      EXPECT_TRUE(window->Element(id)->m_bVisible) << id;
    for (int id : c.hidden)
      EXPECT_FALSE(window->Element(id)->m_bVisible) << id;
    EXPECT_FALSE(window->People().Picture().isNull());
    if (c.members < 0) {
      EXPECT_EQ(window->People().MemberList(), nullptr);
    } else {
      ASSERT_NE(window->People().MemberList(), nullptr);
      EXPECT_EQ(window->People().MemberList()->GetCount(), c.members);
      EXPECT_EQ(window->People().MemberList()->geometry(), window->Frame().Placed().memberTree);
    }
    const QImage picture = Grab(window);
    SaveScreenshot(picture, QStringLiteral("ChatDlg-kind-%1").arg(QString::fromLatin1(c.name)));
    // The title is written in white on the caption band.
    const QRect title = window->Frame().Placed().title;
    EXPECT_TRUE(HasInk(picture, title, Qt::white, picture.pixelColor(title.right(), title.top())));
    window->close();
  }
}

TEST_F(ChatKindsTest, APublicGroupWindowKnowsItsGroupAndIsFoundByIt) {
  CChatDlg* window = Open(ChatKind::PublicGroup);
  ASSERT_NE(window, nullptr);
  const ChatConversation& chat = window->Conversation();
  EXPECT_EQ(chat.CreatorId(), 0);
  EXPECT_EQ(chat.ChatId(), 4242);
  EXPECT_EQ(chat.Members(), (std::vector<std::int32_t>{kBob, kCarol, kDave, kErin}));
  EXPECT_EQ(chat.GroupFields().master, kBob);
  EXPECT_EQ(chat.GroupFields().admins, std::vector<std::int32_t>{kCarol});
  const auto facts = m_windows.DescribeChatDlg(window->GetSafeHwnd());
  ASSERT_TRUE(facts);
  EXPECT_TRUE(facts->multiPerson);
  EXPECT_EQ(facts->groupSid, 4242u);
  // Each participant carries its level in the group: the master, the administrator, members.
  std::map<std::int32_t, std::int32_t> levels;
  CUserList* tree = window->People().MemberList();
  for (HTREEITEM item = tree->GetRootItem(); item != HTREEITEM{};
       item = tree->GetNextSiblingItem(item))
    levels[tree->GetItemContact(item)->m_nId] = tree->GetItemContact(item)->m_nMemberLevel;
  EXPECT_EQ(levels, (std::map<std::int32_t, std::int32_t>{
                        {kAlice, 3}, {kBob, 1}, {kCarol, 2}, {kDave, 3}, {kErin, 3}}));
  // A group without a server id gets no window.
  EXPECT_EQ(GroupWindowCalls::Current().CreateGroupChatDlg(PublicGroupInfo{}), HWND{});
}

TEST_F(ChatKindsTest, AGroupWindowFollowsPresenceWhenTheMainWindowRefreshesIt) {
  CChatDlg* window = Open(ChatKind::MultiPerson);
  ASSERT_NE(window, nullptr);
  ChatRefreshCalls& refresh = ChatRefreshCalls::Current();
  ASSERT_EQ(&refresh, static_cast<ChatRefreshCalls*>(&m_windows));
  EXPECT_TRUE(refresh.WasShown(window->GetSafeHwnd()));
  m_people.Person(kCarol).m_nState = 2;
  m_people.Person(kDave).m_nState = 0;
  refresh.RefreshGroupWindow(window->GetSafeHwnd());
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[在线:3 离开:0 离线:1]"));
  // The offline member goes to the end of the tree; the items stay the same four.
  CUserList* tree = window->People().MemberList();
  ASSERT_EQ(tree->GetCount(), 4);
  HTREEITEM last = tree->GetRootItem();
  while (tree->GetNextSiblingItem(last) != HTREEITEM{})
    last = tree->GetNextSiblingItem(last);
  EXPECT_EQ(tree->GetItemContact(last)->m_nId, kDave);
}

TEST_F(ChatKindsTest, AOneToOneWindowGreysThePictureOfAnUnreachablePeer) {
  CChatDlg* window = Open(ChatKind::OneToOne);
  ASSERT_NE(window, nullptr);
  const auto isGrey = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > 0 && (c.red() != c.green() || c.green() != c.blue())) return false;
      }
    }
    return true;
  };
  EXPECT_FALSE(isGrey(window->People().Picture()));
  m_people.Person(kBob).m_nState = 0;
  ChatRefreshCalls::Current().RefreshParticipants(window->GetSafeHwnd());
  EXPECT_TRUE(isGrey(window->People().Picture()));
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[离线]"));
  // Back on the phone only: in colour, and the status says so.
  m_people.Person(kBob).m_nPhoneState = 2;
  ChatRefreshCalls::Current().RefreshParticipants(window->GetSafeHwnd());
  EXPECT_FALSE(isGrey(window->People().Picture()));
  EXPECT_EQ(window->Frame().Caption().status, QStringLiteral("[手机在线]"));
}

}  // namespace

namespace {

TEST_F(ChatKindsTest, TheExpandBarCollapsesAndRestoresThePanel) {
  for (ChatKind kind : {ChatKind::OneToOne, ChatKind::PublicGroup}) {
    CChatDlg* window = Open(kind);
    ASSERT_NE(window, nullptr);
    const int viewWidth = window->History()->width();
    const QRect bar = window->Element(kExpandBar)->ClientRect();
    PressMouse(window, bar.center());
    ReleaseMouse(window, bar.center());
    ProcessEvents();
    EXPECT_FALSE(window->Conversation().State().rightPanelShown);
    EXPECT_EQ(window->Frame().Placed().rightLen, 0);
    // The left part takes the panel's width; the bar moves to the right edge.
    EXPECT_EQ(window->History()->width(), viewWidth + 190 + 4);
    EXPECT_EQ(window->Element(kExpandBar)->ClientRect().left(), window->width() - 13);
    if (window->People().MemberList()) {
      EXPECT_FALSE(window->People().MemberList()->isVisible());
    }
    SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-collapsed-panel-%1")
                                     .arg(kind == ChatKind::OneToOne ? "one-to-one" : "group"));
    window->OnControlClick(kExpandBar);
    EXPECT_TRUE(window->Conversation().State().rightPanelShown);
    EXPECT_EQ(window->Frame().Placed().rightLen, 190);
    EXPECT_EQ(window->History()->width(), viewWidth);
    if (window->People().MemberList()) {
      EXPECT_TRUE(window->People().MemberList()->isVisible());
    }
    window->close();
  }
}

TEST_F(ChatKindsTest, TheSplittersMoveTheInputAndThePanelWithinTheirLimits) {
  CChatDlg* window = Open(ChatKind::OneToOne);
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  // Drags with the left button from one client point to another, as the user makes them.
  const auto drag = [window](QPoint from, QPoint to) {
    MoveMouse(window, from);
    PressMouse(window, from);
    MoveMouse(window, to);
    ReleaseMouse(window, to);
    ProcessEvents();
  };
  const QRect view = window->Frame().Placed().view;
  const int inputBottom = window->Frame().Placed().input.bottom();
  // Released at y, the input reaches from y + 33 to its foot (plus its 3-pixel frame); the
  // line stops at the view's top + 160 and 148 above the input's foot.
  const auto heightAt = [&](int y) { return inputBottom + 1 - (y + 33) + 3; };
  struct Case {
    int dy;
    int inputHeight;
  };
  const int grip = view.bottom() + 2;
  for (const Case& c : {Case{-60, heightAt(grip - 60)}, Case{-1000, heightAt(view.top() + 160)},
                        Case{+1000, 148 - 33 + 3}}) {
    SCOPED_TRACE(c.dy);
    const QPoint from(window->Frame().Placed().view.center().x(),
                      window->Frame().Placed().view.bottom() + 2);
    drag(from, QPoint(from.x(), grip + c.dy));
    EXPECT_EQ(window->Frame().Placed().inputHeight, c.inputHeight);
    EXPECT_EQ(window->InputBox()->geometry(), window->Frame().Placed().input);
  }
  EXPECT_GT(heightAt(grip - 60), ChatSizes::kInputHeight);
  // The panel's splitter: released at x, the panel reaches from there to the right edge (+2);
  // far left it stops 350 right of the view's left edge.
  const int panel = window->Frame().Placed().rightLen;
  const int left = window->Frame().Placed().memberTree.left();
  const QPoint before(left - 3, window->Frame().Placed().memberTree.top() + 5);
  drag(before, before - QPoint(40, 0));
  EXPECT_EQ(window->Frame().Placed().rightLen, window->width() - (before.x() - 40) + 2);
  EXPECT_GT(window->Frame().Placed().rightLen, panel + 40);
  // The panel's contents move left by what it gained.
  EXPECT_EQ(left - window->Frame().Placed().memberTree.left(),
            window->Frame().Placed().rightLen - panel);
  const QPoint moved(window->Frame().Placed().memberTree.left() - 3, before.y());
  drag(moved, QPoint(0, before.y()));
  EXPECT_EQ(window->Frame().Placed().rightLen, window->width() - (view.left() + 350) + 2);
  // A press and release in place changes nothing.
  const int kept = window->Frame().Placed().rightLen;
  const QPoint still(window->Frame().Placed().memberTree.left() - 3, before.y());
  drag(still, still);
  EXPECT_EQ(window->Frame().Placed().rightLen, kept);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-splitters-moved"));
  window->close();
}

}  // namespace
