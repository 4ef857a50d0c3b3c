#include <gtest/gtest.h>

#include <QBasicTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "TestSupport.h"
#include "WakeReport.h"

// The report names each timer by its owner, its window and its interval, with the exact number
// of its events, and each painted widget; a report starts the count anew.
TEST(WakeReportTest, TellsTheTimersAndPaintsOfTheWindowThreadByReceiver) {
  WakeReport report;
  QWidget window;
  window.resize(120, 60);
  auto* label = new QLabel(QStringLiteral("x"), &window);
  QTimer timer(label);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  QBasicTimer basic;
  window.show();
  ASSERT_TRUE(WaitUntil([&] { return label->isVisible(); }));
  timer.start(7);
  basic.start(9, &window);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  timer.stop();
  basic.stop();
  const QStringList lines = report.TakeReport(10).split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("timers in 10 s: "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QStringLiteral("%1 QTimer 7 ms of QLabel in QWidget").arg(ticks)))
      << lines[0].toStdString();
  EXPECT_TRUE(
      lines[0].contains(QRegularExpression(QStringLiteral("\\b[1-9][0-9]* QWidget every 9 ms"))))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("paints in 10 s: "))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral(" QLabel in QWidget"))) << lines[1].toStdString();
  EXPECT_EQ(report.TakeReport(10), QStringLiteral("timers in 10 s: \npaints in 10 s: "));
}
