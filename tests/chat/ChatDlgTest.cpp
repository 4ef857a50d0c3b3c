// The conversation window on screen: the main window's calls make and describe it, it opens at
// its kind's size with the caption of its peer, its frames in the skin's colour and its input
// limit, it shows the notices kept while it did not exist once and in order, and it goes with
// its conversation when it is closed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "GeneratedSkin.h"
#include "PendingNotices.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"

namespace {

constexpr std::int32_t kAlice = 1;
constexpr std::int32_t kBob = 5;

// The directory and the own record of a user alice who knows bob (online) and carol (away).
class KnownPeople : public ContactDirectory, public ContactModelCalls {
 public:
  KnownPeople() {
    Add(kBob, "bob", 2);
    Add(6, "carol", 1);
    m_own.m_nId = kAlice;
    m_own.m_strName = QStringLiteral("alice");
    m_own.m_nState = 2;
    ContactDirectory::Register(this);
    ContactModelCalls::Register(this);
  }
  ~KnownPeople() override {
    ContactModelCalls::Register(nullptr);
    ContactDirectory::Register(nullptr);
  }
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    const auto found = m_people.find(id);
    if (found != m_people.end()) info = found->second;
  }
  ContactInfo& OwnRecord() override { return m_own; }

 private:
  void Add(std::int32_t id, const char* name, int state) {
    ContactInfo& c = m_people[id];
    c.m_nId = id;
    c.m_nType = 2;
    c.m_strName = QString::fromUtf8(name);
    c.m_nState = state;
  }
  std::map<std::int32_t, ContactInfo> m_people;
  ContactInfo m_own;
};

class ChatDlgTest : public ::testing::Test {
 protected:
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

ChatDlgSetup OneToOne(std::int32_t peer) {
  ChatDlgSetup setup;
  setup.peerId = peer;
  setup.ownId = kAlice;
  return setup;
}

TEST_F(ChatDlgTest, TheMainWindowOpensAOneToOneWindowWithItsPeersCaption) {
  ASSERT_EQ(&ChatDlgCalls::Current(), &m_windows);
  const HWND handle = ChatDlgCalls::Current().CreateChatDlg(OneToOne(kBob));
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(639, 556));
  EXPECT_EQ(window->Caption().title, QStringLiteral("bob"));
  EXPECT_EQ(window->Caption().status, QStringLiteral("[在线]"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("bob"));
  EXPECT_EQ(window->InputBox()->GetLimitText(), 2048);
  EXPECT_EQ(window->History()->geometry(), QRect(10, 94, 420, 267));
  EXPECT_EQ(window->InputBox()->geometry(), QRect(10, 394, 420, 117));
  const auto facts = m_windows.DescribeChatDlg(handle);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->peerId, kBob);
  EXPECT_FALSE(facts->multiPerson);
  EXPECT_TRUE(facts->initialised);
  m_windows.SetSessionKey(handle, QStringLiteral("5_1_2"));
  EXPECT_EQ(window->Conversation().SessionKey(), QStringLiteral("5_1_2"));

  const QImage picture = Grab(window);
  SaveScreenshot(picture, QStringLiteral("ChatDlg-one-to-one"));
  // The frames around the message view, the input and the right panel in the skin's colour.
  const QColor frame(93, 165, 213);
  EXPECT_EQ(picture.pixelColor(5, 200), frame);
  EXPECT_EQ(picture.pixelColor(200, 92), frame);
  EXPECT_EQ(picture.pixelColor(5, 450), frame);
  EXPECT_EQ(picture.pixelColor(633, 300), frame);
  // Inside them white; the caption carries the title in white on the background.
  EXPECT_EQ(picture.pixelColor(200, 200), QColor(Qt::white));
  const QRect title = window->Placed().title;
  EXPECT_TRUE(HasInk(picture, title, Qt::white, picture.pixelColor(title.right(), title.top())));
  // The send button is drawn from the skin.
  const QRect send = window->Element(ChatElement::kSend)->ClientRect();
  EXPECT_NE(picture.pixelColor(send.center()), picture.pixelColor(send.center() + QPoint(0, 40)));
}

// What a double click on a contact in a pane runs in the main window: its list of open
// conversations opens bob's window, keeps it under a session key the window knows, and the
// second double click brings the same window forward.
TEST_F(ChatDlgTest, DoubleClickingBobOpensHisWindowOnce) {
  PendingNotices pending;
  ChatWindows open(
      pending, [] { return kAlice; }, [] { return 1700000000; });
  ContactInfo bob;
  m_people.GetContactInfo(kBob, bob, false);
  open.OpenContactChat(bob);
  ASSERT_EQ(open.Entries().size(), 1u);
  CChatDlg* window = m_windows.Window(open.Entries().front().window);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Conversation().PeerId(), kBob);
  EXPECT_EQ(window->Conversation().SessionKey(), open.Entries().front().key);
  window->hide();
  open.OpenContactChat(bob);
  EXPECT_EQ(open.Entries().size(), 1u);
  EXPECT_TRUE(window->isVisible());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-bob"));
}

TEST_F(ChatDlgTest, ClosingTheWindowEndsItsConversation) {
  const HWND handle = m_windows.CreateChatDlg(OneToOne(kBob));
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  QObject guard;
  bool gone = false;
  QObject::connect(window, &QObject::destroyed, &guard, [&] { gone = true; });
  const QRect close = window->Element(ChatElement::kClose)->ClientRect();
  PressMouse(window, close.center());
  ReleaseMouse(window, close.center());
  ProcessEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(m_windows.DescribeChatDlg(handle));
  EXPECT_EQ(m_windows.Window(handle), nullptr);
}

TEST_F(ChatDlgTest, NoticesKeptForANeverShownWindowAppearOnceInOrderAndColour) {
  ChatConversation chat(ChatKind::OneToOne, kAlice);
  chat.SetPeer(kBob);
  auto* window = new CChatDlg(std::move(chat));
  window->QueueOfflineMessage(
      {PendingChatItem::kHeaderNotice, 0, QStringLiteral("bob 10:00"), {}, 0});
  window->QueueOfflineMessage({PendingChatItem::kColouredNotice,
                               0,
                               QStringLiteral("对方拒绝了文件\n"),
                               {},
                               RGB(255, 102, 0)});
  window->QueueOfflineMessage(
      {PendingChatItem::kColouredNotice, 0, QStringLiteral("第三条"), {}, RGB(0, 128, 0)});
  EXPECT_EQ(window->History(), nullptr);
  window->ShowAndActivate();
  ASSERT_NE(window->History(), nullptr);
  const QTextDocument* document = window->History()->document();
  ASSERT_EQ(document->blockCount(), 3);
  const QStringList expected = {QStringLiteral("bob 10:00"), QStringLiteral("对方拒绝了文件"),
                                QStringLiteral("第三条")};
  const QColor colours[] = {QColor(0, 110, 252), QColor(255, 102, 0), QColor(0, 128, 0)};
  for (int i = 0; i < 3; ++i) {
    const QTextBlock block = document->findBlockByNumber(i);
    EXPECT_EQ(block.text(), expected[i]);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(cursor.charFormat().foreground().color(), colours[i]) << i;
  }
  // Shown again: nothing is repeated.
  window->hide();
  window->ShowAndActivate();
  EXPECT_EQ(document->blockCount(), 3);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-replayed-notices"));
  delete window;
}

}  // namespace
