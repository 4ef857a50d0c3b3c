// The small commands of a conversation window's toolbar as the user clicks them: the send-key
// arrow's menu (the current key checked, the chosen key kept in the settings file), the
// clear-screen button, the font colour from the colour dialog, the group-settings button's
// menu by the user's level in the group and the add-friend button of a stranger's window.

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <functional>

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFontBar.h"
#include "ChatMenus.h"
#include "ChatPeople.h"
#include "ChatViewHost.h"
#include "ChatWindowsForMainWindow.h"
#include "CommandNumbers.h"
#include "FriendPendingState.h"
#include "GeneratedSkin.h"
#include "GroupWindowCalls.h"
#include "KnownPeople.h"
#include "ProfileIni.h"
#include "PublicGroupInfo.h"
#include "QueuedRequests.h"
#include "RecordingPrompts.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "UserSetup.h"
#include "WindowClicks.h"

namespace {

using namespace ChatElement;

class ChatToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    m_keptSetup = UserSetup::Instance();
    UserSetup::Instance().SetFilePath(SetupPath());
    SendQueue.Clear();
    FriendPendingState::Instance().pendingValidation.clear();
  }
  void TearDown() override {
    UserSetup::Instance() = m_keptSetup;
    SendQueue.Clear();
    FriendPendingState::Instance().pendingValidation.clear();
  }

  static QString SetupPath() { return SessionPaths::UserFolder() + QStringLiteral("/setup.ini"); }
  static int Written(const char* key) {
    return ProfileIni::GetInt(SetupPath(), QStringLiteral("ChatRule"), QString::fromLatin1(key),
                              -1);
  }
  CChatDlg* Open(std::int32_t peer) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = peer;
    CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
    if (window) ShowActive(window);
    return window;
  }
  CChatDlg* OpenGroup(std::int32_t master, const char* admins) {
    PublicGroupInfo group;
    group.id = 3;
    group.sid = 4242;
    group.name = QStringLiteral("All hands");
    group.master = static_cast<std::uint32_t>(master);
    group.admin = QString::fromLatin1(admins);
    group.member = QStringLiteral("1,5,6,7");
    CChatDlg* window = m_windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
    if (window) ShowActive(window);
    return window;
  }

  // Clicks the element at the offset; the menu it opens is noted (texts, checks, its top-left
  // corner, a picture) and its item at index chosen (-1: closed with Escape).
  struct ShownMenu {
    QStringList texts;
    std::vector<bool> checked;
    QPoint at;
    QImage picture;
  };
  static ShownMenu ClickForMenu(CChatDlg* window, int id, QPoint offset, int index) {
    ShownMenu shown;
    WhenMenuOpens([&shown, index](QMenu* menu) {
      shown.texts = MenuTexts(*menu);
      shown.at = menu->pos();
      shown.picture = menu->grab().toImage();
      for (const QAction* action : menu->actions())
        shown.checked.push_back(action->isChecked());
      if (index < 0) {
        MenuKey(menu, Qt::Key_Escape);
        return;
      }
      for (int i = 0; i <= index; ++i)
        MenuKey(menu, Qt::Key_Down);
      MenuKey(menu, Qt::Key_Return);
    });
    ClickElement(window, id, offset);
    return shown;
  }

  SignedInAccount m_account;
  UserSetup m_keptSetup;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  ChatWindowsForMainWindow m_windows;
};

TEST(ChatToolbarMenus, TheSendKeyMenuChecksTheCurrentKey) {
  struct Case {
    int sendKey;
    bool enter;
    bool ctrlEnter;
  };
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}}) {
    const PaneMenu menu = ChatMenus::SendKeyMenu(c.sendKey);
    ASSERT_EQ(MenuCommandIds(menu), (std::vector<UINT>{40001, 40002}));
    EXPECT_EQ(menu[0].text, QStringLiteral("按Enter键发送"));
    EXPECT_EQ(menu[1].text, QStringLiteral("按Ctrl+Enter键发送"));
    EXPECT_EQ(menu[0].checked, c.enter) << c.sendKey;
    EXPECT_EQ(menu[1].checked, c.ctrlEnter) << c.sendKey;
  }
}

TEST(ChatToolbarMenus, TheGroupMenuFollowsTheUsersLevel) {
  using ChatMenus::GroupSettingsMenu;
  EXPECT_EQ(MenuCommandIds(GroupSettingsMenu(ChatMenus::kOwner)),
            (std::vector<UINT>{40014, 40011, 40012}));
  EXPECT_EQ(MenuCommandIds(GroupSettingsMenu(ChatMenus::kAdministrator)),
            (std::vector<UINT>{40014, 40011, 40013}));
  EXPECT_TRUE(GroupSettingsMenu(ChatMenus::kMember).empty());
}

TEST_F(ChatToolbarTest, TheSendKeyArrowSwitchesTheKeyThatSends) {
  UserSetup::Instance().nSendKey = 1;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const QRect arrow = window->Element(kSendKey)->ClientRect();
  // "按Ctrl+Enter键发送" is chosen: the setting and the settings file take 2.
  const ShownMenu first = ClickForMenu(window, kSendKey, QPoint(-1, -1), 1);
  EXPECT_EQ(first.texts,
            (QStringList{QStringLiteral("按Enter键发送"), QStringLiteral("按Ctrl+Enter键发送")}));
  EXPECT_EQ(first.checked, (std::vector<bool>{true, false}));
  EXPECT_EQ(first.at, window->mapToGlobal(QPoint(arrow.left() + 3, arrow.bottom() + 1)));
  SaveScreenshot(first.picture, QStringLiteral("ChatDlg-send-key-menu"));
  EXPECT_EQ(UserSetup::Instance().nSendKey, 2);
  EXPECT_EQ(Written("nsendkey"), 2);
  // Enter now breaks the line.
  ShowActive(window);
  window->InputBox()->setFocus();
  TypeText(QStringLiteral("a"));
  PressKey(window, Qt::Key_Return);
  EXPECT_EQ(window->InputBox()->document()->blockCount(), 2);
  // The menu shows the new key; "按Enter键发送" takes the setting back.
  const ShownMenu second = ClickForMenu(window, kSendKey, QPoint(-1, -1), 0);
  EXPECT_EQ(second.checked, (std::vector<bool>{false, true}));
  EXPECT_EQ(UserSetup::Instance().nSendKey, 1);
  EXPECT_EQ(Written("nsendkey"), 1);
}

TEST_F(ChatToolbarTest, ClearScreenEmptiesTheViewAndHidesTheNewMessageStrip) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 40; ++i)
    window->ViewHost().AppendHistoryLine(QStringLiteral("line %1\r\n").arg(i), 0x0066FF, 180);
  CRichEditCtrlEx* view = window->History();
  view->verticalScrollBar()->setValue(0);
  view->ShowNewMessageStrip(kBob, QStringLiteral("hello"));
  ProcessEvents();
  ASSERT_TRUE(view->m_newMessageStrip->m_bShown);
  ClickElement(window, kClearScreen);
  EXPECT_TRUE(view->toPlainText().isEmpty());
  EXPECT_FALSE(view->m_newMessageStrip->m_bShown);
  EXPECT_TRUE(window->InputBox()->hasFocus());
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-cleared"));
  // The view goes on showing what comes.
  window->ViewHost().AppendHistoryLine(QStringLiteral("after\r\n"), 0x0066FF, 180);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("after"));
}

TEST_F(ChatToolbarTest, TheFontColourComesFromTheColourDialog) {
  UserSetup::Instance().nColor = 0;
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  ClickElement(window, kFont);
  ASSERT_TRUE(window->Element(kFontColour)->m_bVisible);
  window->InputBox()->setFocus();
  TypeText(QStringLiteral("hi"));
  const auto typedColour = [&] {
    QTextCursor typed(window->InputBox()->document());
    typed.movePosition(QTextCursor::NextCharacter);
    return typed.charFormat().foreground().color();
  };
  struct Case {
    bool accept;
    QColor expected;
  };
  // A cancelled dialog changes nothing; a chosen colour is the input's and the setting's.
  const QColor red(200, 30, 30);
  for (const Case& c : {Case{false, QColor(0, 0, 0)}, Case{true, red}}) {
    SCOPED_TRACE(c.accept);
    QColor offered;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&offered, poll, c, red] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      offered = dialog->currentColor();
      dialog->setCurrentColor(red);
      c.accept ? dialog->accept() : dialog->reject();
    });
    poll->start();
    ClickElement(window, kFontColour);
    EXPECT_EQ(offered, QColor(0, 0, 0));
    EXPECT_EQ(ColorFromRef(window->FontBar().Font().colour), c.expected);
    EXPECT_EQ(typedColour(), c.expected);
    EXPECT_EQ(UserSetup::Instance().nColor, static_cast<std::int32_t>(RefFromColor(c.expected)));
    EXPECT_EQ(Written("ncolor"), c.accept ? static_cast<int>(RefFromColor(red)) : -1);
    EXPECT_EQ(window->focusWidget(), window->InputBox());
  }
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-font-colour"));
}

TEST_F(ChatToolbarTest, TheGroupSettingsArrowOpensTheMenuOfTheUsersLevel) {
  struct Case {
    const char* what;
    std::int32_t master;
    const char* admins;
    QStringList texts;
  };
  const Case cases[] = {
      {"owner",
       kAlice,
       "6",
       {QStringLiteral("添加群成员"), QStringLiteral("查看群资料"), QStringLiteral("解散群")}},
      {"administrator",
       kBob,
       "1,6",
       {QStringLiteral("添加群成员"), QStringLiteral("查看群资料"), QStringLiteral("退出该群")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChatDlg* window = OpenGroup(c.master, c.admins);
    ASSERT_NE(window, nullptr);
    const QRect button = window->Element(kGroupSettings)->ClientRect();
    ASSERT_FALSE(button.isEmpty());
    if (c.master == kAlice) SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-group-owner"));
    const ShownMenu shown =
        ClickForMenu(window, kGroupSettings, QPoint(button.width() - 5, button.height() / 2), -1);
    EXPECT_EQ(shown.texts, c.texts);
    EXPECT_EQ(shown.at, window->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
    if (c.master == kAlice) SaveScreenshot(shown.picture, QStringLiteral("ChatDlg-group-menu"));
    window->CloseChatWindow(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A plain member sees the button off.
  CChatDlg* member = OpenGroup(kBob, "6");
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(member->Element(kGroupSettings)->m_bVisible);
  EXPECT_FALSE(member->Element(kGroupSettings)->m_bEnabled);
}

TEST_F(ChatToolbarTest, AddFriendAsksTheServerAboutTheStranger) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->People().SetStrangerState(1);
  ProcessEvents();
  ASSERT_TRUE(window->Element(kAddFriend)->m_bVisible);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-stranger"));
  ClickElement(window, kAddFriend, QPoint(10, 15));
  EXPECT_EQ(FriendPendingState::Instance().pendingValidation,
            std::vector<std::uint32_t>{static_cast<std::uint32_t>(kBob)});
  const JoinedParts request = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(request.command, CMDG_CONTACT_SEARCH);
}

// In a stranger's window every button of the top row paints inside its own place: hiding any
// one of them leaves the pictures of the others, the add-friend button's label among them,
// as they were.
TEST_F(ChatToolbarTest, TheStrangersTopRowButtonsPaintClearOfEachOther) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  window->People().SetStrangerState(1);
  ProcessEvents();
  ASSERT_TRUE(window->Element(kAddFriend)->m_bVisible);
  std::vector<int> row;
  for (int id : {kAddTo, kVoice, kVideo, kRemoteAssist, kParticipants, kBlockTips, kAddFriend}) {
    if (window->Element(id)->m_bVisible) row.push_back(id);
  }
  ASSERT_GE(row.size(), 2u);
  const QImage whole = Grab(window);
  SaveScreenshot(whole, QStringLiteral("ChatDlg-stranger-row"));
  for (int hidden : row) {
    window->Element(hidden)->SetVisible(false);
    ProcessEvents();
    const QImage without = Grab(window);
    window->Element(hidden)->SetVisible(true);
    ProcessEvents();
    for (int kept : row) {
      if (kept == hidden) continue;
      const QRect place = window->Element(kept)->ClientRect();
      EXPECT_TRUE(without.copy(place) == whole.copy(place))
          << "element " << kept << " without element " << hidden;
    }
  }
}

// The vote button of a public group tells the user in the program's message box that votes
// are not available, and nothing goes to the server.
TEST_F(ChatToolbarTest, TheVoteButtonSaysVotesAreNotAvailable) {
  RecordingPrompts prompts(true);
  CChatDlg* window = OpenGroup(kAlice, "6");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Element(kVote)->m_bVisible);
  SendQueue.Clear();
  ClickElement(window, kVote);
  EXPECT_EQ(prompts.shown, QStringList{QStringLiteral("投票功能暂不可用。")});
  EXPECT_TRUE(TakeQueuedPackets().empty());
}

}  // namespace

// Every button of a conversation window reads its frames from a part of its sheet that no
// other button reads: two buttons that take one sheet read the same strip or strips that share
// no pixel, so that no button shows a fragment of another's picture. The add-friend strip is
// drawn: its normal frame holds the white plus beside its label.
TEST_F(ChatToolbarTest, NoTwoButtonsReadOverlappingPartsOfASheet) {
  CChatDlg* stranger = Open(kBob);
  ASSERT_NE(stranger, nullptr);
  stranger->People().SetStrangerState(1);
  CChatDlg* group = OpenGroup(kBob, "6");
  ASSERT_NE(group, nullptr);
  ProcessEvents();
  for (CChatDlg* window : {stranger, group}) {
    struct Strip {
      int id;
      const QImage* sheet;
      QRect rect;
    };
    std::vector<Strip> strips;
    for (int id = kMinimise; id <= kTransferVisitor; ++id) {
      const CExControl* element = window->Element(id);
      if (!element || !element->m_pImage || element->m_nFrameWidth <= 0) continue;
      strips.push_back(
          {id, element->m_pImage,
           QRect(element->m_nSrcX, element->m_nSrcY,
                 element->m_nFrameWidth * element->m_nFrameCount, element->m_nFrameHeight)});
    }
    ASSERT_GT(strips.size(), 10u);
    for (size_t a = 0; a < strips.size(); ++a) {
      for (size_t b = a + 1; b < strips.size(); ++b) {
        if (strips[a].sheet != strips[b].sheet || strips[a].rect == strips[b].rect) continue;
        EXPECT_FALSE(strips[a].rect.intersects(strips[b].rect))
            << "buttons " << strips[a].id << " and " << strips[b].id << " read shared pixels";
      }
    }
  }
  const CExControl* add = stranger->Element(kAddFriend);
  ASSERT_NE(add->m_pImage, nullptr);
  const QImage normal =
      add->m_pImage->copy(add->m_nSrcX, add->m_nSrcY, add->m_nFrameWidth, add->m_nFrameHeight);
  int white = 0;
  for (int y = 0; y < normal.height(); ++y) {
    for (int x = 0; x < normal.width(); ++x) {
      const QRgb pixel = normal.pixel(x, y);
      if (qAlpha(pixel) > 100 && qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230)
        ++white;
    }
  }
  EXPECT_GT(white, 12);  // the plus's two strokes are drawn
  SaveScreenshot(Grab(stranger), QStringLiteral("ChatDlg-stranger-add-friend"));
  for (CChatDlg* window : {stranger, group}) {
    window->CloseChatWindow(true);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The ink of a button's normal frame: its drawn pixels, cut to their bounding box.
QImage NormalInk(const CExControl& button) {
  const QImage frame = button.m_pImage->copy(button.m_nSrcX, button.m_nSrcY, button.m_nFrameWidth,
                                             button.m_nFrameHeight);
  QRect box;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(frame.pixel(x, y)) > 100) box |= QRect(x, y, 1, 1);
    }
  }
  QImage ink(box.size(), QImage::Format_Mono);
  ink.fill(0);
  for (int y = 0; y < box.height(); ++y) {
    for (int x = 0; x < box.width(); ++x)
      ink.setPixel(x, y, qAlpha(frame.pixel(box.x() + x, box.y() + y)) > 100 ? 1 : 0);
  }
  return ink;
}

// The share of the ink's pixels that differ from the other's (both the same size).
double Mismatch(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1.0;
  int inked = 0, differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool pa = a.pixelIndex(x, y) != 0, pb = b.pixelIndex(x, y) != 0;
      inked += pa || pb;
      differing += pa != pb;
    }
  }
  return inked == 0 ? 0.0 : double(differing) / inked;
}

}  // namespace

// The pictures of the input toolbar and the font bar tell their buttons apart and show what
// they do: no two are alike, the emoticon button shows a face, even left to right (not a
// crescent), and clear screen is no "x" that looks the same turned a quarter.
TEST_F(ChatToolbarTest, EachToolBarPictureShowsItsOwnCommand) {
  CChatDlg* window = Open(kBob);
  ASSERT_NE(window, nullptr);
  const int ids[] = {kFont,          kClearScreen,   kEmoticons, kShake,
                     kInsertPicture, kScreenCapture, kSendFile,  kBold,
                     kItalic,        kUnderline,     kFontColour};
  std::vector<QImage> inks;
  for (int id : ids) {
    const CExControl* button = window->Element(id);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->m_pImage, nullptr) << id;
    inks.push_back(NormalInk(*button));
    EXPECT_GT(inks.back().width() * inks.back().height(), 25) << id;
  }
  for (size_t a = 0; a < inks.size(); ++a) {
    for (size_t b = a + 1; b < inks.size(); ++b)
      EXPECT_GT(Mismatch(inks[a], inks[b]), 0.2) << ids[a] << " and " << ids[b] << " look alike";
  }
  const QImage face = NormalInk(*window->Element(kEmoticons));
  EXPECT_LT(Mismatch(face, face.mirrored(true, false)), 0.15);
  const QImage clear = NormalInk(*window->Element(kClearScreen));
  EXPECT_GT(Mismatch(clear, clear.transformed(QTransform().rotate(90))), 0.3);
  SaveScreenshot(Grab(window), QStringLiteral("ChatDlg-tool-bar"));
}
