// The bubble in its four modes, on the fake clock: each sized and placed at the work area's
// corner, the notice wrapped into its lines and staying while the pointer rests on it, the
// system message logged from its page and reported read once, a message that was read
// elsewhere only logged, an OA message's script and picture inert, and the folder warning's
// buttons.

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>

#include "BubbleTipDlg.h"
#include "FakeTimerClock.h"
#include "GeneratedSkin.h"
#include "PopupCorner.h"
#include "PopupTestSupport.h"
#include "SettingsCalls.h"
#include "SharedFonts.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"

namespace {

// The timers of one bubble on the shared clock: its ids offset by 100 times its number.
class OffsetTimers final : public TimerHost {
 public:
  // Keeps a reference to the clock, so the clock must outlive it. With base 200 the bubble's timer
  // 3 runs on the clock as 203, which leaves equal ids of two bubbles independent.
  OffsetTimers(FakeTimerClock& clock, UINT_PTR base) : m_clock(clock), m_base(base) {}
  void SetTimer(UINT_PTR id, UINT elapseMs) override { m_clock.SetTimer(m_base + id, elapseMs); }
  void KillTimer(UINT_PTR id) override { m_clock.KillTimer(m_base + id); }

 private:
  FakeTimerClock& m_clock;
  UINT_PTR m_base;
};

// Runs bubbles on one hand-driven clock. Make gives each bubble its own id range, and the clock's
// callback leads an expired id back to its bubble. Time moves only through Advance, while showing,
// sliding and deletion also need Qt's event loop, hence the waiting helpers.
class BubbleTipTest : public StatementFixture {
 protected:
  void SetUp() override {
    StatementFixture::SetUp();
    // Cleared before and after each test, so that nothing queued by one test is still there in the
    // next.
    SendQueue.Clear();
    // Reverses the offset: id 203 gives index 203 / 100 - 1 = 1 and timer 3, so a bubble's own ids
    // must stay below 100. The index is checked by at(), which throws for an id whose bubble is
    // not in the list yet.
    m_clock.onTimer = [this](UINT_PTR id) {
      const QPointer<CBubbleTipDlg>& bubble = m_bubbles.at(id / 100 - 1);
      // A timer may still be on the clock after its bubble was deleted; the QPointer is null by
      // then and the tick is dropped.
      if (bubble) bubble->OnTimer(id % 100);
    };
  }
  void TearDown() override {
    // Bubbles that closed themselves read as null here, and deleting null does nothing. The rest
    // go while the clock and their timer hosts still exist, since members are destroyed after
    // TearDown.
    for (const QPointer<CBubbleTipDlg>& bubble : m_bubbles)
      delete bubble.data();
    SendQueue.Clear();
    StatementFixture::TearDown();
  }

  // A bubble on the clock.
  CBubbleTipDlg* Make(int mode, const std::function<void(CBubbleTipDlg&)>& fill) {
    // The base comes from the list's size before the bubble is added: 100 for the first, 200 for
    // the second. Entries are not removed when a bubble goes, so its number is not given out again
    // within the test.
    m_timers.push_back(std::make_unique<OffsetTimers>(m_clock, 100 * (m_bubbles.size() + 1)));
    auto* bubble = new CBubbleTipDlg(nullptr, mode, m_timers.back().get());
    // Runs before Create, so the texts, seconds and flags a test sets are in place when the bubble
    // is created.
    fill(*bubble);
    bubble->Create();
    m_bubbles.push_back(bubble);
    return bubble;
  }
  // Shown once its animation started.
  static bool Shown(QWidget* bubble) {
    return WaitUntil([&] { return bubble->isVisible(); });
  }
  // Deleted once its close was delivered.
  static bool Gone(const QPointer<CBubbleTipDlg>& bubble) {
    return WaitUntil([&] { return bubble.isNull(); });
  }

  GeneratedSkin m_skin;
  // Declared before m_timers, whose entries refer to it, so it is destroyed after them.
  FakeTimerClock m_clock;
  StampModel m_stamps;
  // Held by pointer because each bubble keeps the raw address of its host, which must not move
  // when the vector grows.
  std::vector<std::unique_ptr<OffsetTimers>> m_timers;
  // Does not own the bubbles: an entry turns null when its bubble is deleted. Its position here
  // must match the number in the bubble's timer ids.
  std::vector<QPointer<CBubbleTipDlg>> m_bubbles;
};

const QString kTime = QStringLiteral("2026-03-04 05:06:07");
// The moment of kTime taken as local time, so the number of seconds depends on the machine's time
// zone while the text expected on the page does not.
std::int64_t MessageTime() {
  return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
}

TEST_F(BubbleTipTest, EachModeShowsItsSizeAtTheWorkAreasCorner) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    int mode;
    QSize size;
    int showMs;  // when it shows
  };
  const Case cases[] = {
      {1, {340, 200}, 500}, {2, {360, 160}, 100}, {3, {200, 130}, 500}, {4, {340, 200}, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both kinds of content are set whatever the mode, so one fill serves all four.
    CBubbleTipDlg* bubble = Make(c.mode, [](CBubbleTipDlg& b) {
      b.SetMessage(QStringLiteral("磁盘空间不足"), QStringLiteral("提示"));
      b.SetSystemMessage(QStringLiteral("系统消息"), QStringLiteral("主题"), MessageTime(),
                         QStringLiteral("<p>正文</p>"));
    });
    EXPECT_EQ(bubble->size(), c.size);
    // Stops one millisecond short of the show time to pin it exactly: mode 2 is still hidden at 99
    // ms and shows at 100 ms.
    m_clock.Advance(c.showMs - 1);
    EXPECT_FALSE(bubble->isVisible());
    m_clock.Advance(1);
    EXPECT_TRUE(Shown(bubble));
    // Shown without taking the focus.
    EXPECT_TRUE(bubble->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(bubble->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // The notice slides up into its place.
    EXPECT_TRUE(WaitUntil([&] { return bubble->geometry() == CornerPlace(area, c.size, 0); }))
        << bubble->geometry().x() << "," << bubble->geometry().y();
    // Modes 1 and 4 show their message in a page view, whose visibility is waited for separately
    // from the bubble's.
    if (c.mode == 1 || c.mode == 4)
      EXPECT_TRUE(WaitUntil([&] { return bubble->View()->isVisible(); }));
    SaveScreenshot(Grab(bubble), QStringLiteral("bubble_mode%1").arg(c.mode));
    delete bubble;
  }
}

TEST_F(BubbleTipTest, TwoNoticesLieOnTopOfEachOtherTheLaterInFront) {
  const auto fill = [](CBubbleTipDlg& b) {
    b.SetMessage(QStringLiteral("一"), QStringLiteral("提示"));
  };
  CBubbleTipDlg* first = Make(3, fill);
  CBubbleTipDlg* second = Make(3, fill);
  // Both bubbles were made at the same clock time, so this single step reaches the show time of
  // each.
  m_clock.Advance(500);
  EXPECT_TRUE(WaitUntil([&] { return first->geometry() == second->geometry(); }));
  EXPECT_TRUE(Shown(first) && Shown(second));
}

// The lines of the notice with the widths of the font it draws with; each drawn line leaves
// ink in its 16-pixel band, and no band above the first holds any.
TEST_F(BubbleTipTest, ALongNoticeIsDrawnInLinesFromATopThatDependsOnTheirNumber) {
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  // How many of these characters fit in 190 pixels, rounded down. At 12 pixels each, that would be
  // 15.
  const int perLine = 190 / metrics.horizontalAdvance(QStringLiteral("字"));
  struct Case {
    int lines;
    int top;
  };
  // The top for one line is a placeholder that is not read, as that case takes its own branch
  // below.
  const Case cases[] = {{1, 0}, {2, 62}, {3, 58}, {4, 52}, {6, 52}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The shortest text that needs this many lines: all lines but the last are full and the last
    // holds one character. With 15 to a line, three lines take 15 * 2 + 1 = 31.
    const QString text(perLine * (c.lines - 1) + 1, u'字');
    CBubbleTipDlg* bubble =
        Make(3, [&](CBubbleTipDlg& b) { b.SetMessage(text, QStringLiteral("提示")); });
    // Has the same caption but an empty notice, so a pixel that differs between the two pictures
    // comes from the notice's text.
    CBubbleTipDlg* blank =
        Make(3, [&](CBubbleTipDlg& b) { b.SetMessage(QString(), QStringLiteral("提示")); });
    // A notice that fits on one line leaves Lines() empty and is drawn by an element instead.
    EXPECT_EQ(bubble->Lines().size(), c.lines == 1 ? 0 : c.lines);
    const QImage shot = Grab(bubble);
    const QImage paper = Grab(blank);
    // Tells whether a pixel differs in the rows from top up to, but not including, bottom. The
    // rows are cut at the picture's height because a band may reach past it, and the columns at
    // the side edges are left out.
    const auto inked = [&](int top, int bottom) {
      for (int y = top; y < bottom && y < shot.height(); ++y)
        for (int x = 7; x < shot.width() - 2; ++x)
          if (shot.pixel(x, y) != paper.pixel(x, y)) return true;
      return false;
    };
    if (c.lines == 1) {
      EXPECT_TRUE(inked(72, 87));  // element 6, centred
      SaveScreenshot(shot, QStringLiteral("bubble_notice_1_line"));
    } else {
      EXPECT_FALSE(inked(42, c.top));
      // Bands that start at or below row 130, the bubble's height, are skipped. Six lines from 52
      // start at 52, 68, 84, 100, 116 and 132, so the first five are checked.
      for (int line = 0; line < c.lines && c.top + 16 * line < 130; ++line)
        EXPECT_TRUE(inked(c.top + 16 * line, c.top + 16 * line + 16)) << line;
      SaveScreenshot(shot, QStringLiteral("bubble_notice_%1_lines").arg(c.lines));
    }
    delete bubble;
    delete blank;
  }
}

TEST_F(BubbleTipTest, ANoticeStaysWhileThePointerRestsOnIt) {
  QPointer<CBubbleTipDlg> bubble = Make(
      3, [](CBubbleTipDlg& b) { b.SetMessage(QStringLiteral("提示"), QStringLiteral("提示")); });
  m_clock.Advance(500);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(bubble, &enter);
  // Far beyond the 5500 ms after which an untouched notice closes.
  m_clock.Advance(60000);
  // Delivers a close that might be pending, so that the check below would notice it.
  ProcessEvents();
  ASSERT_FALSE(bubble.isNull());
  EXPECT_TRUE(Shown(bubble));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(bubble, &leave);
  // One more tick is enough once the pointer has left, as the time it rested is not added to the
  // stay.
  m_clock.Advance(500);
  EXPECT_TRUE(Gone(bubble));

  // Untouched, it goes with the eleventh tick of 500 ms.
  QPointer<CBubbleTipDlg> other = Make(
      3, [](CBubbleTipDlg& b) { b.SetMessage(QStringLiteral("提示"), QStringLiteral("提示")); });
  m_clock.Advance(5000);
  ProcessEvents();
  EXPECT_FALSE(other.isNull());
  m_clock.Advance(500);
  EXPECT_TRUE(Gone(other));
}

TEST_F(BubbleTipTest, ASystemMessageIsLoggedFromItsPageAndReportedReadOnce) {
  // The stamp kept under 9 belongs to mode 1, and the one under 10 to mode 4. Its value has to
  // come back in the read mark.
  m_stamps.stamps[9] = 0x0000001200000034;
  QPointer<CBubbleTipDlg> bubble = Make(1, [](CBubbleTipDlg& b) {
    b.SetSystemMessage(QStringLiteral("系统消息"), QStringLiteral("O'Neil's 通知"), MessageTime(),
                       QStringLiteral("<p>今晚 <b>'停机'</b></p>"));
    b.SetDisplaySeconds(30);
  });
  // The mark is out as soon as the bubble is made, before the clock moves, and its stamp is used
  // up with it. The log row, in contrast, waits for the clock.
  EXPECT_EQ(SentReadMarks(),
            std::vector<std::vector<std::uint8_t>>{ReadMarkOf(9, 0x0000001200000034)});
  EXPECT_TRUE(m_stamps.stamps.empty());
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 0);
  m_clock.Advance(600);
  EXPECT_TRUE(Shown(bubble));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 1);
  // The apostrophes in the subject and the text must reach the table unchanged; the style column
  // gets the page's plain text and content keeps the markup.
  EXPECT_EQ(QueryText("SELECT subject FROM systemlog"), "O'Neil's 通知");
  EXPECT_EQ(QueryText("SELECT style FROM systemlog"), "今晚 '停机'");
  EXPECT_EQ(QueryText("SELECT content FROM systemlog"), "<p>今晚 <b>'停机'</b></p>");
  EXPECT_EQ(QueryInt("SELECT logtime FROM systemlog"), MessageTime());
  EXPECT_TRUE(bubble->View()->document()->toPlainText().contains(kTime));
  // The message's seconds run out.
  m_clock.Advance(30000 - 600 - 1);
  ProcessEvents();
  EXPECT_FALSE(bubble.isNull());
  m_clock.Advance(1);
  EXPECT_TRUE(Gone(bubble));
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 1);
  // The earlier mark is not returned again, so this covers what was sent after the first reading:
  // nothing.
  EXPECT_TRUE(SentReadMarks().empty());
}

TEST_F(BubbleTipTest, AMessageReadElsewhereIsOnlyLoggedAndOneWithoutSecondsStays) {
  QPointer<CBubbleTipDlg> stored = Make(1, [](CBubbleTipDlg& b) {
    b.SetSystemMessage(QStringLiteral("系统消息"), QStringLiteral("已读"), MessageTime(),
                       QStringLiteral("正文"));
    b.SetStoreOnly(true);
  });
  // No stamp kept: nothing to report.
  EXPECT_TRUE(SentReadMarks().empty());
  m_clock.Advance(600);
  // Read before events are processed: the bubble is deleted only when its close is delivered,
  // which happens in the wait below.
  EXPECT_FALSE(stored->isVisible());
  EXPECT_TRUE(Gone(stored));
  EXPECT_EQ(QueryText("SELECT subject||'|'||style FROM systemlog"), "已读|正文");

  QPointer<CBubbleTipDlg> lasting = Make(1, [](CBubbleTipDlg& b) {
    b.SetSystemMessage(QStringLiteral("系统消息"), QStringLiteral("长"), MessageTime(), "x");
  });
  // No display seconds were set, so even a whole day must not close it.
  m_clock.Advance(24 * 3600 * 1000);
  ProcessEvents();
  ASSERT_FALSE(lasting.isNull());
  EXPECT_TRUE(Shown(lasting));
  // Its close button closes it.
  const QPoint close = lasting->ElementAt(CBubbleTipDlg::kClose).ClientRect().center();
  MoveMouse(lasting, close);
  PressMouse(lasting, close);
  ReleaseMouse(lasting, close);
  EXPECT_TRUE(Gone(lasting));
}

TEST_F(BubbleTipTest, AnOaMessagesScriptAndPictureStayInert) {
  m_stamps.stamps[10] = 77;
  // Both handlers would write a word ending in RAN, so one search for those letters covers the
  // script and the failed picture alike, and also script source shown as text.
  const QString content = QStringLiteral(
      "<script>document.write('SCRIPTRAN')</script><p>审批</p>"
      "<img src=\"http://127.0.0.1:9/x.png\" onerror=\"document.write('ERRORRAN')\">");
  QPointer<CBubbleTipDlg> bubble = Make(4, [&](CBubbleTipDlg& b) {
    // The angle brackets in the subject must appear on the page as typed, not be taken for a tag.
    b.SetSystemMessage(QStringLiteral("来自OA系统消息"), QStringLiteral("<审批>"), MessageTime(),
                       content);
    b.SetOaSender(QStringLiteral("流程"), QStringLiteral("li@x.cn"), QStringLiteral("李雷"));
    b.SetDisplaySeconds(CBubbleTipDlg::kOaSeconds);
  });
  EXPECT_EQ(SentReadMarks(), std::vector<std::vector<std::uint8_t>>{ReadMarkOf(10, 77)});
  m_clock.Advance(600);
  const QString shown = bubble->View()->document()->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("李雷(流程)")));
  EXPECT_TRUE(shown.contains(QStringLiteral("主题：<审批>")));
  EXPECT_TRUE(shown.contains(QStringLiteral("审批")));
  EXPECT_FALSE(shown.contains(QStringLiteral("RAN"))) << shown.toStdString();
  // The picture was never fetched: the page holds one clear pixel for it.
  const QImage picture =
      bubble->View()
          ->document()
          ->resource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:9/x.png"))
          .value<QImage>();
  EXPECT_EQ(picture.size(), QSize(1, 1));
  EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
  // An OA message is not written to the system log.
  EXPECT_EQ(QueryInt("SELECT count(*) FROM systemlog"), 0);
  SaveScreenshot(Grab(bubble), QStringLiteral("bubble_oa_inert"));
  m_clock.Advance(6000 * 1000);
  EXPECT_TRUE(Gone(bubble));
}

// Stands in as the receiver of settings calls for as long as it lives and notes the pages asked
// for. Its destructor unregisters it, so no pointer to a dead object stays behind.
class RecordingSettings final : public SettingsCalls {
 public:
  RecordingSettings() { Register(this); }
  ~RecordingSettings() override { Register(nullptr); }
  void OpenSystemSetupPage(int page) override { pages.push_back(page); }
  std::vector<int> pages;
};

TEST_F(BubbleTipTest, TheFolderWarningsButtonsOpenWhatTheyNameAndClose) {
  RecordingSettings settings;
  int cleaners = 0;
  const auto make = [&] {
    return QPointer<CBubbleTipDlg>(Make(2, [&](CBubbleTipDlg& b) {
      b.SetMessage(QStringLiteral("您的个人文件夹大小超过500MB，请及时清理！"),
                   QStringLiteral("提示"));
      b.SetOpenDetails([&] { ++cleaners; });
    }));
  };
  struct Case {
    int element;
    int cleaners;
    std::vector<int> pages;
  };
  // The expected values are running totals, since the counter and the recorder outlive each
  // bubble. The first button adds page 6, the second raises the count to 1, and the last two
  // change nothing, so the order of the cases matters.
  const Case cases[] = {{CBubbleTipDlg::kChangeSettings, 0, {6}},
                        {CBubbleTipDlg::kDetails, 1, {6}},
                        {CBubbleTipDlg::kCancel, 1, {6}},
                        {CBubbleTipDlg::kClose, 1, {6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    QPointer<CBubbleTipDlg> bubble = make();
    m_clock.Advance(100);
    ASSERT_TRUE(Shown(bubble));
    // Copied before the click, because the bubble may not be used once it has closed.
    const QRect rect = bubble->ElementAt(c.element).ClientRect();
    EXPECT_TRUE(bubble->ElementAt(c.element).m_bVisible);
    MoveMouse(bubble, rect.center());
    PressMouse(bubble, rect.center());
    ReleaseMouse(bubble, rect.center());
    EXPECT_TRUE(Gone(bubble));
    EXPECT_EQ(cleaners, c.cleaners);
    EXPECT_EQ(settings.pages, c.pages);
  }
}

}  // namespace
