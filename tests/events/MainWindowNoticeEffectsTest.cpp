// The main window's notices as the program routes them, through the main window's own handle
// to the incoming events and the tips of a signed-in period: the unread mail count becomes the
// caption of the "Web" button, a tip shows in a notice bubble with its title and text, a saved
// avatar reloads its cached picture and the own avatar, the end of a presence list repaints the
// recent pane and a change of the marked contacts the pane shown.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>

#include <functional>

#include "AvatarCache.h"
#include "BubbleTipDlg.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "ContactStore.h"
#include "FakeHotKeyBackend.h"
#include "FakeProcessExit.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "MainWindowDesktop.h"
#include "MainWindowEvents.h"
#include "MainWindowMessages.h"
#include "MainWindowTabs.h"
#include "OwnPresence.h"
#include "RecordingTrayBackend.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TipMessage.h"
#include "TipsForMainWindow.h"
#include "UserFolders.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

constexpr std::int32_t kOwn = 1001;
constexpr std::int32_t kBob = 1002;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class MainWindowNoticeEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    ContactInfo& own = ContactModelCalls::Current().OwnRecord();
    own.m_nId = kOwn;
    own.m_strName = QStringLiteral("tester");
    ContactInfo bob;
    bob.m_nId = kBob;
    bob.m_strName = QStringLiteral("bob");
    bob.m_nState = 2;
    m_contacts.Model().Store().PutCached(bob);
    m_window.UseDesktopBackends({std::make_unique<FakeHotKeyBackend>(),
                                 std::make_unique<RecordingTrayBackend>(),
                                 std::make_unique<FakeProcessExit>()});
    ASSERT_TRUE(m_window.Create());
    m_window.resize(CKivDlg::kMinWidth, CKivDlg::kMinHeight);
    ShowActive(&m_window);
    AvatarCache::Instance().Clear();
  }
  void TearDown() override { AvatarCache::Instance().Clear(); }

  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessage(m_window.GetSafeHwnd(), message, wParam, lParam);
    ASSERT_TRUE(DrainPostedMessages());
  }
  // Saves a picture of one colour as the contact's avatar file.
  static void SaveAvatar(std::int32_t id, QColor colour) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(colour);
    const QString folder = UserFolders::UserFolder() + QStringLiteral("/avatar");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/avatar_%1").arg(id), "PNG"));
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  TipsForMainWindow m_tips;
  ChatWindowsForMainWindow m_chatWindows;
  MainWindowContacts m_contacts;
  MainWindowEvents m_events{m_contacts};
  CKivDlg m_window;
};

// (The top buttons' layout keeps the button itself hidden in every product.)
TEST_F(MainWindowNoticeEffects, TheUnreadMailCountIsTheWebButtonsCaption) {
  struct Case {
    int count;
    const char* caption;
  };
  const Case cases[] = {{7, "7"}, {98, "98"}, {120, "99"}, {-1, "99"}, {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Post(kMsgUnreadCount, static_cast<WPARAM>(static_cast<std::uint32_t>(c.count)), 0);
    EXPECT_EQ(m_window.Element(MainElement::kWebLink).m_strText, QString::fromUtf8(c.caption));
  }
}

TEST_F(MainWindowNoticeEffects, ATipShowsInANoticeBubbleWithItsTitleAndText) {
  const auto bubbles = [] {
    std::vector<CBubbleTipDlg*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* bubble = dynamic_cast<CBubbleTipDlg*>(window)) found.push_back(bubble);
    return found;
  };
  // Without its record the message shows nothing.
  Post(kMsgShowTip.id, 0, 0);
  EXPECT_TRUE(bubbles().empty());
  PostToWindow(
      m_window.GetSafeHwnd(), kMsgShowTip, 0,
      std::make_unique<TipText>(TipText{QStringLiteral("提示"), QStringLiteral("磁盘空间不足")}));
  ASSERT_TRUE(DrainPostedMessages());
  const std::vector<CBubbleTipDlg*> shown = bubbles();
  ASSERT_EQ(shown.size(), 1u);
  QPointer<CBubbleTipDlg> bubble = shown.front();
  EXPECT_EQ(bubble->Mode(), CBubbleTipDlg::kNotice);
  EXPECT_EQ(bubble->Title(), QStringLiteral("提示"));
  EXPECT_EQ(bubble->Text(), QStringLiteral("磁盘空间不足"));
  delete bubble.data();
}

TEST_F(MainWindowNoticeEffects, ASavedAvatarReloadsTheCachedPictureAndTheOwnAvatar) {
  AvatarCache& cache = AvatarCache::Instance();
  SaveAvatar(kBob, Qt::red);
  ASSERT_EQ(cache.Picture(kBob).pixelColor(5, 5), QColor(Qt::red));
  SaveAvatar(kBob, Qt::blue);
  // The cache keeps what it read until told.
  EXPECT_EQ(cache.Picture(kBob).pixelColor(5, 5), QColor(Qt::red));
  Post(kMsgAvatarChanged, 0, kBob);
  EXPECT_EQ(cache.Picture(kBob).pixelColor(5, 5), QColor(Qt::blue));

  // The own picture: the main window's avatar shows the saved file anew (grey while offline).
  ContactModelCalls::Current().OwnRecord().m_nAvatar = 10000;
  const QPoint avatar = m_window.Element(MainElement::kOwnAvatar).ClientRect().center();
  const auto ownAvatarShown = [&](QColor colour) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path =
        UserFolders::UserFolder() + QStringLiteral("/avatar/avatar_%1_big").arg(kOwn);
    EXPECT_TRUE(picture.save(path, "PNG"));
    const QColor before = Grab(&m_window).pixelColor(avatar);
    Post(kMsgAvatarChanged, 0, kOwn);
    const QImage after = Grab(&m_window);
    EXPECT_NE(after.pixelColor(avatar), before);
    return after;
  };
  ownAvatarShown(Qt::red);
  SaveScreenshot(ownAvatarShown(Qt::blue), QStringLiteral("mainwindow-own-avatar-saved"));
}

TEST_F(MainWindowNoticeEffects, APresenceListRepaintsTheRecentPaneAndMarksThePaneShown) {
  struct Case {
    const char* name;
    UINT message;
    std::function<void()> select;
  };
  MainWindowTabs& tabs = m_window.Panes().Tabs();
  const Case cases[] = {
      {"presence list", kMsgPresenceListDone, [&] { tabs.SelectTab(MainWindowTabs::kRecentTab); }},
      {"marked contacts", kMsgMarkedChanged, [&] { tabs.SelectOrganisation(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    MainWindowPane* pane = tabs.VisiblePane();
    ASSERT_NE(pane, nullptr);
    QWidget* list = pane->ListWindow();
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(list)) list = scrolled->viewport();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible(); }));
    ProcessEvents();
    PaintCounter paints(list);
    Post(c.message, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return paints.count > 0; }));
  }
}

}  // namespace
