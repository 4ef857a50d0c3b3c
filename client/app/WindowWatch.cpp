#include "WindowWatch.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString g_shotFolder;
bool g_reportPaint = false;
int g_shotCount = 0;
QSet<const QObject*> g_painted;

QString ClassName(const QWidget* window) {
  const char* mangled = typeid(*window).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

void PrintLine(const QString& line) {
  std::printf("%s\n", qUtf8Printable(line));
  std::fflush(stdout);
}

}  // namespace

void WindowWatch::InstallFromEnvironment() {
  g_shotFolder = qEnvironmentVariable("PELQUARDO_DEMO_SHOTS");
  g_reportPaint = qEnvironmentVariable("PELQUARDO_REPORT_PAINT") == QStringLiteral("1");
  if (g_shotFolder.isEmpty() && !g_reportPaint) return;
  if (!g_shotFolder.isEmpty()) QDir().mkpath(g_shotFolder);
  static WindowWatch watch;
  qApp->installEventFilter(&watch);
}

bool WindowWatch::Active() {
  return !g_shotFolder.isEmpty();
}

bool WindowWatch::Capture(QWidget* window, const QString& view) {
  if (!Active() || !window) return false;
  const QString name = view.isEmpty() ? ClassName(window) : ClassName(window) + u'-' + view;
  const QString path = QStringLiteral("%1/%2-%3.png")
                           .arg(g_shotFolder)
                           .arg(++g_shotCount, 2, 10, QLatin1Char('0'))
                           .arg(name);
  if (!window->grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
    return false;
  }
  PrintLine(path);
  return true;
}

void WindowWatch::Mark(const char* point) {
  if (g_reportPaint) PrintLine(QStringLiteral("reached ") + QString::fromLatin1(point));
}

bool WindowWatch::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && widget->isWindow()) {
    if (event->type() == QEvent::Show && Active()) {
      // Recorded once the events that the showing caused (layout, first timers) have run.
      QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
        if (window && window->isVisible()) Capture(window);
      });
    } else if (event->type() == QEvent::Paint && g_reportPaint && !g_painted.contains(widget)) {
      g_painted.insert(widget);
      PrintLine(QStringLiteral("painted ") + ClassName(widget));
    } else if (event->type() == QEvent::Destroy) {
      g_painted.remove(widget);
    }
  }
  return QObject::eventFilter(watched, event);
}
