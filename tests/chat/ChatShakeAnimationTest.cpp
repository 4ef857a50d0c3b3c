// The shake's jump alone on a window of its own: the window visits six places around where it
// stood and comes back, twice; where the content jumps instead, the children do the same and
// the window stays; a shake started during another still ends where the window stood.

#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <vector>

#include "ChatShakeAnimation.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Every place the widget moves to.
class Places : public QObject {
 public:
  explicit Places(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_widget && event->type() == QEvent::Move) seen.push_back(m_widget.pos());
    return false;
  }
  std::vector<QPoint> seen;

 private:
  QWidget& m_widget;
};

// The places of one round from where the widget stood: each step moves on from the one before,
// the seventh back.
std::vector<QPoint> Round(QPoint origin) {
  const QPoint steps[] = {{-5, 5}, {-10, 5}, {-15, -5}, {-15, -15}, {-5, -25}, {5, -30}, {0, 0}};
  std::vector<QPoint> places;
  for (const QPoint& step : steps)
    places.push_back(origin + step);
  return places;
}

std::vector<QPoint> TwoRounds(QPoint origin) {
  std::vector<QPoint> places = Round(origin);
  const std::vector<QPoint> second = Round(origin);
  places.insert(places.end(), second.begin(), second.end());
  return places;
}

TEST(ChatShakeAnimation, TheWindowJumpsAroundWhereItStoodAndComesBack) {
  QWidget window;
  window.resize(200, 100);
  ShowActive(&window, QPoint(300, 200));
  const QPoint origin = window.pos();
  ChatShakeAnimation shake(window, false);
  EXPECT_FALSE(shake.Running());
  Places places(window);
  shake.Start();
  EXPECT_TRUE(shake.Running());
  ASSERT_TRUE(WaitUntil([&] { return !shake.Running(); }));
  EXPECT_EQ(places.seen, TwoRounds(origin));
  EXPECT_EQ(window.pos(), origin);
}

TEST(ChatShakeAnimation, WhereTheContentJumpsTheChildrenMoveAndTheWindowStays) {
  QWidget window;
  window.resize(200, 100);
  QWidget first(&window);
  QWidget second(&window);
  first.move(10, 10);
  second.move(50, 60);
  ShowActive(&window, QPoint(300, 200));
  const QPoint origin = window.pos();
  ChatShakeAnimation shake(window, true);
  Places places(first);
  shake.Start();
  ASSERT_TRUE(WaitUntil([&] { return !shake.Running(); }));
  EXPECT_EQ(places.seen, TwoRounds(QPoint(10, 10)));
  EXPECT_EQ(first.pos(), QPoint(10, 10));
  EXPECT_EQ(second.pos(), QPoint(50, 60));
  EXPECT_EQ(window.pos(), origin);
}

TEST(ChatShakeAnimation, AShakeStartedDuringAnotherEndsWhereTheWindowStood) {
  for (const bool movesContent : {false, true}) {
    SCOPED_TRACE(movesContent);
    QWidget window;
    window.resize(200, 100);
    QWidget child(&window);
    child.move(10, 10);
    ShowActive(&window, QPoint(300, 200));
    const QPoint origin = window.pos();
    ChatShakeAnimation shake(window, movesContent);
    Places places(movesContent ? child : window);
    shake.Start();
    // Halfway through the first round, another shake comes.
    ASSERT_TRUE(WaitUntil([&] { return places.seen.size() >= 3; }));
    shake.Start();
    ASSERT_TRUE(WaitUntil([&] { return !shake.Running(); }));
    EXPECT_EQ(window.pos(), origin);
    EXPECT_EQ(child.pos(), QPoint(10, 10));
  }
}

}  // namespace
