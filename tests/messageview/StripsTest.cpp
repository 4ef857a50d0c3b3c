// The message view's strips and the shake tip over the generated skin: the typing strip keeps
// its content for the same text, the new-message strip keeps its sender for -1, follows the
// sender's avatar, and a click scrolls the view to its end and hides it; their colours by skin;
// the shake tip hides and tells its window after six ticks or its close element, six more
// ticks after a new text. Screenshots of each strip in the four skins.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include "AvatarCache.h"
#include "ContactDirectory.h"
#include "GifFixture.h"
#include "MessageViewFixture.h"
#include "NoSharkDlg.h"
#include "PopupTimers.h"
#include "RichContentInputing.h"
#include "RichContentTip.h"
#include "RichEditCtrlEx.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "StripColours.h"
#include "UserFolders.h"

namespace {

// Flat, strongly different colours, so one pixel tells which avatar is held. PNG keeps them
// exactly, which lets the tests compare with equality.
const QColor kRed(220, 30, 30);
const QColor kGreen(30, 170, 60);
constexpr std::int32_t kBob = 7;

// Knows one contact. For another id it returns without touching info, so the caller keeps whatever
// it had put there.
class Directory final : public ContactDirectory {
 public:
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id != kBob) return;
    info.m_nId = kBob;
    info.m_strName = QStringLiteral("bob");
    info.m_nAvatar = 10000;
  }
};

// A conversation window's part: a parent with the message view in it, the view scrolled up.
class StripsTest : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    ASSERT_TRUE(UserFolders::Setup());
    ContactDirectory::Register(&m_directory);
    AvatarCache::Instance().Clear();
    // Dated a minute back, so that a file written later in a test with a time a minute ahead is
    // newer by two minutes, whatever the resolution of the file system's times.
    WriteAvatar(kRed, QDateTime::currentDateTime().addSecs(-60));
    m_window.resize(420, 330);
    m_view = new CRichEditCtrlEx(&m_window);
    m_view->setGeometry(10, 40, 400, 200);
    // Forty lines are more than a view 200 pixels high can show, so the scroll bar gets a range
    // and its start and end differ.
    for (int i = 0; i < 40; ++i)
      m_view->AppendMessageBody(QStringLiteral("line %1\n").arg(i), {});
    ShowActive(&m_window);
    // Comes after the appending and the showing, so that neither can move the view away from the
    // top again.
    m_view->verticalScrollBar()->setValue(0);
    ProcessEvents();
  }
  void TearDown() override {
    // Deleted while m_window still lives. A deleted child leaves its parent's list, so the window
    // does not delete it a second time.
    delete m_view;
    // The directory is a member of this fixture and dies with it, so the registered pointer must
    // go first.
    ContactDirectory::Register(nullptr);
    AvatarCache::Instance().Clear();
    // The skin is shared by the whole process. Putting the default back, names first and colours
    // after, keeps one test's skin out of the next.
    SetSkinFolder(QStringLiteral("default"));
    LoadSkinColors();
    MessageViewFixture::TearDown();
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void WriteAvatar(const QColor& colour, const QDateTime& changed) {
    const QString path = UserFile(QStringLiteral("avatar/avatar_%1").arg(kBob));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteFileBytes(path, MakePng(QSize(100, 100), colour)));
    // Reopened because setFileTime needs an open file, and writing the bytes has just stamped the
    // current time. ReadWrite does not truncate, so the picture stays whole.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
  }
  // Returns the strip that the view itself holds. Tests keep this reference across a second call,
  // so they rely on the view reusing one strip.
  CRichContentTip& ShowNewMessage(int sender, const QString& text) {
    m_view->EnsureNewMessageStrip();
    m_view->ShowNewMessageStrip(sender, text);
    ProcessEvents();
    return *m_view->m_newMessageStrip;
  }
  // Reads the picture the strip holds, not what it has painted, so the result does not depend on a
  // repaint.
  static QColor AvatarColour(const CRichContentTip& strip) {
    return strip.Avatar().m_bitmap.pixelColor(9, 9);
  }

  // Declared before the window and therefore destroyed after it, since members die in reverse
  // order. The tests make the ticks themselves by calling OnTimer.
  PopupTimers::ManualScope m_manualTimers;
  Directory m_directory;
  QWidget m_window;
  CRichEditCtrlEx* m_view = nullptr;
};

// The scroll bar is the witness: new content moves it to its end, so a bar that stays at 0 shows
// that the same text was not set again.
TEST_F(StripsTest, TheSameTypingTextChangesNothing) {
  m_view->EnsureInputTip();
  CRichContentInputing& strip = *m_view->m_inputTip;
  QString longText;
  // Twelve lines do not fit in a strip 52 pixels high, which gives its text box something to
  // scroll.
  for (int i = 0; i < 12; ++i)
    longText += QStringLiteral("第%1行\n").arg(i);
  m_view->ShowInputTip(longText);
  ProcessEvents();
  EXPECT_TRUE(strip.isVisible());
  EXPECT_TRUE(m_view->m_inputTipShown);
  // Right below the view, 5 wider, 52 high.
  EXPECT_EQ(strip.geometry(), QRect(6, 240, 405, 52));
  QScrollBar* bar = strip.TextBox()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The strip puts the leading words before the text itself; the caller passes only what is being
  // typed.
  EXPECT_EQ(strip.TextBox()->toPlainText(), QStringLiteral("访客正在输入：") + longText);
  bar->setValue(0);
  m_view->ShowInputTip(longText);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(strip.TextBox()->toPlainText(), QStringLiteral("访客正在输入：") + longText);
  // One more character is enough to count as a new text, so the box is filled again and scrolls
  // down.
  m_view->ShowInputTip(longText + QStringLiteral("!"));
  ProcessEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  m_view->HideInputTip();
  EXPECT_FALSE(strip.isVisible());
  EXPECT_FALSE(m_view->m_inputTipShown);
}

TEST_F(StripsTest, NewMessageStripKeepsItsSenderForMinusOne) {
  // The literal holds a single backslash. The picture code becomes a short word in brackets, and
  // the name from the directory goes in front with a colon.
  CRichContentTip& strip = ShowNewMessage(kBob, QStringLiteral("你好[\\INSPICID:5]"));
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.Text(), QStringLiteral("bob:你好[图片]"));
  EXPECT_EQ(AvatarColour(strip), kRed);
  // Over the view's bottom 26 pixels.
  EXPECT_EQ(strip.geometry().bottom(), m_view->geometry().bottom());
  EXPECT_EQ(strip.height(), 26);
  // With -1 the new text is dropped along with the sender: name, text and avatar all stay as they
  // were.
  ShowNewMessage(-1, QStringLiteral("别的"));
  EXPECT_EQ(strip.Text(), QStringLiteral("bob:你好[图片]"));
  EXPECT_EQ(AvatarColour(strip), kRed);
  EXPECT_TRUE(strip.isVisible());
}

TEST_F(StripsTest, AClickScrollsTheViewToItsEndAndHidesTheStrip) {
  CRichContentTip& strip = ShowNewMessage(kBob, QStringLiteral("你好"));
  QScrollBar* bar = m_view->verticalScrollBar();
  // Without this the check for the end of the range could pass on a view that never moved.
  ASSERT_EQ(bar->value(), 0);
  // Half way down the strip and well to the right of the avatar, so the click lands on the strip's
  // body.
  PressMouse(&strip, QPoint(200, 13));
  ReleaseMouse(&strip, QPoint(200, 13));
  ProcessEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(strip.isVisible());
  EXPECT_FALSE(strip.m_bShown);
  // The avatar hides it too, without scrolling.
  ShowNewMessage(kBob, QStringLiteral("再见"));
  bar->setValue(0);
  ASSERT_TRUE(strip.isVisible());
  // This point lies on the avatar; the avatar test below reads its colour from the same place.
  PressMouse(&strip, QPoint(12, 12));
  ReleaseMouse(&strip, QPoint(12, 12));
  ProcessEvents();
  EXPECT_FALSE(strip.m_bShown);
}

// The strip's timers run while it shows and stop when it hides, by a click or by the view.
TEST_F(StripsTest, TheNewMessageStripRunsItsTimersOnlyWhileItShows) {
  // Creates the strip without showing it, so the first check sees the timers of a strip that has
  // not been up yet.
  m_view->EnsureNewMessageStrip();
  CRichContentTip& strip = *m_view->m_newMessageStrip;
  // Gives both periods as a pair; a timer that is not running counts as 0.
  const auto running = [&] {
    return std::pair{PopupTimers::Period(strip, CRichContentTip::kHideTimer),
                     PopupTimers::Period(strip, CRichContentTip::kAvatarTimer)};
  };
  EXPECT_EQ(running(), (std::pair{0u, 0u}));
  ShowNewMessage(kBob, QStringLiteral("你好"));
  EXPECT_EQ(running(), (std::pair{100u, 1000u}));
  strip.HideStrip();
  EXPECT_EQ(running(), (std::pair{0u, 0u}));
  // Shown again so that the timers have been restarted before the click has to stop them.
  ShowNewMessage(kBob, QStringLiteral("再见"));
  PressMouse(&strip, QPoint(12, 12));
  ReleaseMouse(&strip, QPoint(12, 12));
  ProcessEvents();
  ASSERT_FALSE(strip.m_bShown);
  EXPECT_EQ(running(), (std::pair{0u, 0u}));
}

TEST_F(StripsTest, ANewerAvatarShowsWithinOneTick) {
  CRichContentTip& strip = ShowNewMessage(kBob, QStringLiteral("你好"));
  ASSERT_EQ(AvatarColour(strip), kRed);
  // A tick with nothing newer keeps the picture.
  strip.OnTimer(CRichContentTip::kAvatarTimer);
  EXPECT_EQ(AvatarColour(strip), kRed);
  // Same path, new picture and a later file time: the time is what the next avatar tick can
  // notice.
  WriteAvatar(kGreen, QDateTime::currentDateTime().addSecs(60));
  strip.OnTimer(CRichContentTip::kAvatarTimer);
  EXPECT_EQ(AvatarColour(strip), kGreen);
  // The held bitmap has changed already; the grab checks that the painted strip follows it.
  const QImage shot = Grab(&strip);
  EXPECT_EQ(shot.pixelColor(12, 12), kGreen);
}

TEST_F(StripsTest, ColoursFollowTheSkin) {
  const struct {
    const char* skin;
    // A COLORREF keeps blue in the high byte and red in the low one: 0xD8EEE2 is red E2, green EE,
    // blue D8.
    COLORREF fill;
    COLORREF line;
  } cases[] = {
      {"green", 0xD8EEE2, 0x4BB56C},
      {"pink", 0xE5E0F9, 0x7070EB},
      {"purple", 0xDFCFEA, 0xBB7A87},
      {"default", 0xFDF2E5, 0xD5A55D},
  };
  // Both strips are made before the skin changes, so each round has to call ChooseColours on them
  // after loading the new colours.
  CRichContentTip& tip = ShowNewMessage(kBob, QStringLiteral("你好，这是一条新消息"));
  m_view->EnsureInputTip();
  CRichContentInputing& typing = *m_view->m_inputTip;
  m_view->ShowInputTip(QStringLiteral("正在输入的文字"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    // Checks the choice from the path alone, before this round touches the shared skin.
    EXPECT_EQ(StripColoursForSkinPath(QStringLiteral("/skin/") + QLatin1String(c.skin)),
              (StripColours{c.fill, c.line}));
    SetSkinFolder(QString::fromLatin1(c.skin));
    LoadSkinColors();
    EXPECT_EQ(CurrentSkinPath(), QStringLiteral("/skin/") + QLatin1String(c.skin));
    tip.ChooseColours();
    typing.ChooseColours();
    tip.update();
    typing.update();
    EXPECT_EQ(tip.Colours(), (StripColours{c.fill, c.line}));
    EXPECT_EQ(typing.Colours(), (StripColours{c.fill, c.line}));
    const QImage tipShot = Grab(&tip);
    const QImage typingShot = Grab(&typing);
    SaveScreenshot(tipShot, QStringLiteral("newmessagestrip-%1").arg(c.skin));
    SaveScreenshot(typingShot, QStringLiteral("typingstrip-%1").arg(c.skin));
    // Close to the right end and half way down, clear of the avatar and the text, so only the fill
    // shows here.
    EXPECT_EQ(tipShot.pixelColor(tip.width() - 6, 13), ColorFromRef(c.fill));
    // The area starts at x 26, right of the avatar, so the avatar's pixels cannot pass for text.
    EXPECT_TRUE(HasInk(tipShot, QRect(26, 4, 120, 18), ColorFromRef(g_skinColors.qcolor[10]),
                       ColorFromRef(c.fill)));
    // The typing strip has its line colour in its topmost row.
    EXPECT_EQ(typingShot.pixelColor(typing.width() / 2, 0), ColorFromRef(c.line));
  }
  // The folders above the skin do not count.
  EXPECT_EQ(StripColoursForSkinPath(QStringLiteral("/skin/default")),
            StripColoursForSkinPath(QStringLiteral("/skin/defaultish")));
}

class ShakeTipTest : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    m_owner.resize(400, 300);
    ShowActive(&m_owner);
    m_tip = new CNoSharkDlg(&m_owner);
    m_tip->CreateHidden();
  }
  void TearDown() override {
    delete m_tip;
    MessageViewFixture::TearDown();
  }
  // Lets queued events run before counting. The list is not emptied here, so a caller that wants a
  // fresh count clears it first.
  int HiddenNotices() {
    ProcessEvents();
    return int(std::count(m_owner.posted.begin(), m_owner.posted.end(),
                          OwnerWindow::Posted{kMsgNoShakeTipHidden, 0}));
  }

  PopupTimers::ManualScope m_manualTimers;
  OwnerWindow m_owner;
  CNoSharkDlg* m_tip = nullptr;
};

// One tip goes through all the cases, so the later ones also show that it can come back after
// hiding. In the second case it gets 3 ticks, a new text and 5 more: 8 in all and still up,
// because the text starts the count again.
TEST_F(ShakeTipTest, HidesAfterSixTicksOrItsCloseAndTellsItsWindow) {
  const QRect band(10, 40, 380, 20);
  const QString tooOften = QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。");
  // The tip already has this text before its first ShowTip.
  EXPECT_EQ(m_tip->TipText(), tooOften);
  const struct {
    const char* name;
    int ticksBefore;      // ticks before the second text (-1: no second text)
    int ticksAfterwards;  // ticks the tip then stays up
    bool close;           // ends by its close element instead of the sixth tick
  } cases[] = {
      {"six ticks", -1, 5, false},
      {"a new text after three ticks", 3, 5, false},
      {"its close element", -1, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the notice of the round before, so that exactly one is expected at the end of this
    // one.
    m_owner.posted.clear();
    m_tip->ShowTip(tooOften, band);
    ProcessEvents();
    EXPECT_EQ(m_tip->geometry(), band);
    EXPECT_EQ(PopupTimers::Period(*m_tip, CNoSharkDlg::kTickTimer), 1000u);
    if (c.ticksBefore >= 0) {
      for (int i = 0; i < c.ticksBefore; ++i)
        m_tip->OnTimer(CNoSharkDlg::kTickTimer);
      m_tip->ShowTip(QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。"), band);
      EXPECT_EQ(m_tip->TipText(), QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。"));
    }
    for (int i = 0; i < c.ticksAfterwards; ++i)
      m_tip->OnTimer(CNoSharkDlg::kTickTimer);
    EXPECT_TRUE(m_tip->isVisible());
    // The window must hear nothing while the tip is still up.
    EXPECT_EQ(HiddenNotices(), 0);
    if (c.close) {
      const QImage shot = Grab(m_tip);
      SaveScreenshot(shot, QStringLiteral("shaketip"));
      EXPECT_TRUE(HasInk(shot, QRect(3, 3, 200, 16), ColorFromRef(g_skinColors.qcolor[10]),
                         ColorFromRef(g_skinColors.qcolor[2])));
      // Asks the tip where its close element is, so the click follows the layout.
      const QPoint close = m_tip->ElementAt(CNoSharkDlg::kClose).ClientRect().center();
      PressMouse(m_tip, close);
      ReleaseMouse(m_tip, close);
      ProcessEvents();
    } else {
      // The sixth tick since the last text, the one that hides the tip.
      m_tip->OnTimer(CNoSharkDlg::kTickTimer);
    }
    EXPECT_FALSE(m_tip->isVisible());
    EXPECT_FALSE(m_tip->m_bShown);
    // A timer left running would go on ticking on a hidden tip.
    EXPECT_FALSE(PopupTimers::IsRunning(*m_tip, CNoSharkDlg::kTickTimer));
    EXPECT_EQ(HiddenNotices(), 1);
  }
}

}  // namespace
