/*
 * Counts the timer and paint events delivered through the application and prints the totals at a
 * fixed interval. An event filter describes each receiver as text and counts under that text, so
 * receivers with equal descriptions share an entry. The filter lets the events pass on. A timer
 * owned by the report fetches the totals, which also clears them. The application object must
 * exist first.
 */
#include "WakeReport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "WindowWatch.h"

namespace {

constexpr int kReportSeconds = 10;

// "<class> in <window>" for a widget, "<class> of <parent>" for another object.
QString Describe(const QObject* object) {
  if (object == nullptr) return QStringLiteral("no parent");
  if (object->isWidgetType()) {
    const auto* widget = static_cast<const QWidget*>(object);
    if (widget->isWindow()) return WindowWatch::WindowClassName(widget);
    return QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" in ") +
           WindowWatch::WindowClassName(widget->window());
  }
  // Climbs the parents until it meets a widget or runs out, giving for example "QObject of QLabel
  // in CKivDlg".
  return QString::fromLatin1(object->metaObject()->className()) + QStringLiteral(" of ") +
         Describe(object->parent());
}

// The receiver of a timer event with the timer's interval.
QString DescribeTimer(QObject* receiver, int timerId) {
  // A QTimer receives its own timer events, so its parent is what tells one from another.
  if (const auto* timer = qobject_cast<const QTimer*>(receiver))
    return QStringLiteral("QTimer %1 ms of %2")
        .arg(timer->interval())
        .arg(Describe(timer->parent()));
  QString text = Describe(receiver);
  // A timer started on the object itself is known only by its id; the dispatcher supplies the
  // interval, and without a match the text stays without one.
  if (const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    for (const QAbstractEventDispatcher::TimerInfo& info : dispatcher->registeredTimers(receiver))
      if (info.timerId == timerId) text += QStringLiteral(" every %1 ms").arg(info.interval);
  }
  return text;
}

QString Line(const char* what, int seconds, const QHash<QString, int>& counts) {
  QList<QPair<int, QString>> sorted;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    sorted.append({it.value(), it.key()});
  // A hash has no fixed order, so equal counts are ordered by name: 3 b, 5 c, 3 a becomes 5 c, 3
  // a, 3 b.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  QStringList entries;
  for (const auto& [count, name] : sorted)
    entries << QStringLiteral("%1 %2").arg(count).arg(name);
  return QStringLiteral("%1 in %2 s: %3")
      .arg(QLatin1String(what))
      .arg(seconds)
      .arg(entries.join(QStringLiteral(", ")));
}

}  // namespace

void WakeReport::InstallFromEnvironment() {
  if (qEnvironmentVariable("PELQUARDO_REPORT_WAKES") != QStringLiteral("1")) return;
  // Both end with the application.
  auto* report = new WakeReport;
  report->setParent(qApp);
  auto* printer = new QTimer(report);
  QObject::connect(printer, &QTimer::timeout, report, [report] {
    std::printf("%s\n", qUtf8Printable(report->TakeReport(kReportSeconds)));
    std::fflush(stdout);
  });
  printer->start(kReportSeconds * 1000);
}

WakeReport::WakeReport() {
  qApp->installEventFilter(this);
}

// The seconds are only printed, not measured, so they must match the time between calls.
QString WakeReport::TakeReport(int seconds) {
  const QString report =
      Line("timers", seconds, m_timers) + u'\n' + Line("paints", seconds, m_paints);
  m_timers.clear();
  m_paints.clear();
  return report;
}

bool WakeReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Timer) {
    ++m_timers[DescribeTimer(watched, static_cast<QTimerEvent*>(event)->timerId())];
  } else if (event->type() == QEvent::Paint) {
    ++m_paints[Describe(watched)];
  }
  return QObject::eventFilter(watched, event);
}
