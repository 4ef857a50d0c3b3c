// The view's timer runs only while it has something to follow: a shown view left alone, the
// pointer off it or resting on it, runs no timer at all (and so asks the window system for
// nothing), the pointer's entry, a scroll or a change of the text wakes it for a tick, and a
// hidden view animates nothing.

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QScrollBar>

#include "ImageItem.h"
#include "MessageViewFixture.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SharedAnimation.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// The timers that run on the object and on every object below it.
int LiveTimers(QObject& root) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  int count = int(dispatcher->registeredTimers(&root).size());
  for (QObject* child : root.findChildren<QObject*>())
    count += int(dispatcher->registeredTimers(child).size());
  return count;
}

class ViewTimer : public MessageViewFixture {
 protected:
  // The pointer starts off every window the tests show (they stand at 100, 100).
  void SetUp() override {
    MessageViewFixture::SetUp();
    QCursor::setPos(QPoint(0, 0));
    ProcessEvents();
  }
  // Puts the offscreen pointer at the global point, which sends the window system's enter and
  // leave events, and waits until the view knows whether the pointer is on it.
  static bool MovePointer(CRichEditCtrlEx& view, QPoint global) {
    QCursor::setPos(global);
    const bool on = view.rect().contains(view.mapFromGlobal(global));
    return WaitUntil([&] { return view.underMouse() == on; });
  }
  static QPoint Away(const CRichEditCtrlEx& view) {
    return view.mapToGlobal(QPoint(view.width() + 40, view.height() + 40));
  }
};

}  // namespace

TEST_F(ViewTimer, AnUntouchedViewRunsNoTimerUntilThePointerOrAScrollWakesIt) {
  const auto view = MakeView(QSize(300, 120));
  // A conversation's shown messages: read-only, so no caret blinks in it.
  view->setReadOnly(true);
  ASSERT_TRUE(MovePointer(*view, Away(*view)));
  view->AppendMessageBody(QStringLiteral("line\n").repeated(40), {});
  view->InsertPicture(WritePicture(QStringLiteral("recvpic/still.png"), QSize(20, 20), Qt::red));
  view->verticalScrollBar()->setValue(0);
  ASSERT_TRUE(view->SetTimer(kViewTimer, 100));
  EXPECT_TRUE(view->ViewTimerRunning());
  // Its first tick finds nothing to follow: nothing below the view runs a timer then.
  EXPECT_TRUE(WaitUntil([&] { return LiveTimers(*view) == 0; }));
  EXPECT_FALSE(view->ViewTimerRunning());

  // The pointer's entry wakes it for a tick; resting on the view, the pointer keeps nothing
  // running.
  ASSERT_TRUE(MovePointer(*view, view->mapToGlobal(QPoint(150, 60))));
  EXPECT_TRUE(view->ViewTimerRunning());
  EXPECT_TRUE(WaitUntil([&] { return LiveTimers(*view) == 0; }));
  // A wheel turn puts the item tool bar away: the timer counts its ticks, then sleeps.
  view->HideItemToolBar();
  view->verticalScrollBar()->setValue(5);
  EXPECT_TRUE(view->ViewTimerRunning());
  EXPECT_TRUE(WaitUntil([&] { return view->m_hoverReady && LiveTimers(*view) == 0; }));
  ASSERT_TRUE(MovePointer(*view, Away(*view)));

  // A scroll and a change of the text each wake it for a tick.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  EXPECT_TRUE(view->ViewTimerRunning());
  EXPECT_TRUE(WaitUntil([&] { return LiveTimers(*view) == 0; }));
  view->AppendMessageBody(QStringLiteral("one more\n"), {});
  EXPECT_TRUE(view->ViewTimerRunning());
  EXPECT_TRUE(WaitUntil([&] { return !view->ViewTimerRunning(); }));

  // A timer the owner stopped is not woken.
  view->KillTimer(kViewTimer);
  ASSERT_TRUE(MovePointer(*view, view->mapToGlobal(QPoint(150, 60))));
  view->verticalScrollBar()->setValue(0);
  EXPECT_FALSE(view->ViewTimerRunning());
}

TEST_F(ViewTimer, AnAnimatedItemPlaysWithTheTimerAsleepAndStopsWhileTheViewIsHidden) {
  const auto view = MakeView(QSize(300, 120));
  ASSERT_TRUE(MovePointer(*view, Away(*view)));
  const std::int32_t id = view->InsertPicture(Skin(QStringLiteral("loader.gif")));
  ASSERT_TRUE(view->m_items[id].animated);
  ASSERT_TRUE(view->SetTimer(kViewTimer, 100));
  // The tick turns the item on screen on and sleeps; the item's frames go on.
  EXPECT_TRUE(WaitUntil([&] { return !view->ViewTimerRunning(); }));
  EXPECT_TRUE(view->ItemObject(id)->AnimationEnabled());
  EXPECT_EQ(SharedAnimation::RunningCount(), 1);

  view->hide();
  EXPECT_TRUE(WaitUntil([&] { return !view->ViewTimerRunning(); }));
  EXPECT_FALSE(view->ItemObject(id)->AnimationEnabled());
  EXPECT_EQ(SharedAnimation::RunningCount(), 0);
  EXPECT_TRUE(view->AnimatedOnScreen().empty());

  ShowActive(view.get());
  EXPECT_TRUE(WaitUntil([&] { return SharedAnimation::RunningCount() == 1; }));
  EXPECT_TRUE(view->ItemObject(id)->AnimationEnabled());
  EXPECT_TRUE(WaitUntil([&] { return !view->ViewTimerRunning(); }));
}
