#include "WindowWatch.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cxxabi.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// How long a window waits for its web views to draw their pages before it is recorded as it is,
// and how long a drawn page must stay the same.
constexpr int kPageWaitMs = 30000;
constexpr int kSettleMs = 300;

QString g_shotFolder;
bool g_reportPaint = false;
int g_shotCount = 0;
QSet<const QObject*> g_painted;
// The shown windows not recorded yet, and what runs once none is left.
QList<QPointer<QWidget>> g_waiting;
std::vector<std::function<void()>> g_whenRecorded;
bool g_checkQueued = false;
// Set while a web view is grabbed here: the paints that causes are not news of the page.
bool g_grabbing = false;

bool IsWebView(const QWidget* widget) {
  return widget->inherits("QWebEngineView");
}

bool InsideWebView(const QWidget* widget) {
  for (; widget && !widget->isWindow(); widget = widget->parentWidget())
    if (IsWebView(widget)) return true;
  return false;
}

std::vector<QWidget*> VisibleWebViews(const QWidget* window) {
  std::vector<QWidget*> views;
  for (QWidget* child : window->findChildren<QWidget*>())
    if (IsWebView(child) && child->isVisible() && !child->size().isEmpty()) views.push_back(child);
  return views;
}

QPixmap GrabWebView(QWidget* view) {
  g_grabbing = true;
  QPixmap picture = view->grab();
  g_grabbing = false;
  return picture;
}

// Whether the web view's page is still loading (its pictures included); a view whose page
// object is not found counts as loaded.
bool IsLoading(const QWidget* view) {
  for (QObject* child : view->children())
    if (child->inherits("QWebEnginePage")) return child->property("loading").toBool();
  return false;
}

bool IsBlank(const QImage& picture) {
  if (picture.isNull()) return true;
  const QRgb first = picture.pixel(0, 0);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != first) return false;
  return true;
}

void CheckWaitingSoon();

// A web view has drawn its page once the page has loaded and the view's picture, not blank,
// stays the same from one look to the next (the browser draws a page in several frames, and
// its last frame may come before or after the end of the load); a changed picture is looked
// at again a moment later.
bool HasDrawnPage(QWidget* view) {
  static QHash<const QObject*, QImage> lastLook;
  if (IsLoading(view)) {
    lastLook.remove(view);
    return false;
  }
  const QImage picture = GrabWebView(view).toImage();
  if (IsBlank(picture)) return false;
  const auto last = lastLook.find(view);
  if (last != lastLook.end() && *last == picture) {
    lastLook.erase(last);
    return true;
  }
  lastLook.insert(view, picture);
  QTimer::singleShot(kSettleMs, qApp, [] { CheckWaitingSoon(); });
  return false;
}

QString ClassName(const QWidget* window) {
  const char* mangled = typeid(*window).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

// Milliseconds of processor time (user and system) of the process or of the calling thread.
double ProcessorMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Milliseconds on the system's monotonic clock, the clock a launching program reads too: the
// marks of one start can be set against the moment it was launched.
double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// " at <clock> ms processor <p> ms thread <t> ms": when a mark or a first paint came, and the
// processor time of the process and of the calling thread by then.
QString TimesNow() {
  return QStringLiteral(" at %1 ms processor %2 ms thread %3 ms")
      .arg(MonotonicMs(), 0, 'f', 2)
      .arg(ProcessorMs(RUSAGE_SELF), 0, 'f', 1)
      .arg(ProcessorMs(RUSAGE_THREAD), 0, 'f', 1);
}

// Read once, so that marks made before the watch is installed (before the Qt application) are
// printed too.
bool ReportPaint() {
  static const bool report = qEnvironmentVariable("PELQUARDO_REPORT_PAINT") == QStringLiteral("1");
  return report;
}

void PrintLine(const QString& line) {
  std::printf("%s\n", qUtf8Printable(line));
  std::fflush(stdout);
}

void StopWaitingFor(QWidget* window) {
  g_waiting.removeAll(QPointer<QWidget>(window));
  g_waiting.removeAll(QPointer<QWidget>());
  if (!g_waiting.isEmpty()) return;
  for (const std::function<void()>& done : std::exchange(g_whenRecorded, {}))
    done();
}

// Records a waiting window once its web views have drawn their pages, or at the deadline as it
// is; a window hidden meanwhile is not recorded.
void RecordWhenDrawn(QWidget* window, bool deadline) {
  if (!window || !g_waiting.contains(QPointer<QWidget>(window))) return;
  if (window->isVisible()) {
    if (!deadline) {
      for (QWidget* view : VisibleWebViews(window))
        if (!HasDrawnPage(view)) return;
    }
    WindowWatch::Capture(window);
  }
  StopWaitingFor(window);
}

// Looks again at every waiting window once the paint of a web view, or the end of a page's
// load, has been delivered.
void CheckWaitingSoon() {
  if (g_checkQueued) return;
  g_checkQueued = true;
  QTimer::singleShot(0, qApp, [] {
    g_checkQueued = false;
    for (const QPointer<QWidget>& window : QList<QPointer<QWidget>>(g_waiting))
      RecordWhenDrawn(window, false);
  });
}

// The end of each load of the window's web views starts a look at the waiting windows. The
// views are reached by their meta-object only (this library does not link Qt WebEngine), so
// their signal starts a timer, whose time-out looks.
void WatchPageLoads(QWidget* window) {
  static QSet<QObject*> watched;
  static QTimer* looker = [] {
    auto* timer = new QTimer(qApp);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [] { CheckWaitingSoon(); });
    return timer;
  }();
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!IsWebView(child) || watched.contains(child)) continue;
    watched.insert(child);
    QObject::connect(child, &QObject::destroyed, qApp, [child] { watched.remove(child); });
    QObject::connect(child, SIGNAL(loadFinished(bool)), looker, SLOT(start()));
  }
}

}  // namespace

void WindowWatch::InstallFromEnvironment() {
  g_shotFolder = qEnvironmentVariable("PELQUARDO_DEMO_SHOTS");
  g_reportPaint = ReportPaint();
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
  QPixmap picture = window->grab();
  {
    QPainter painter(&picture);
    for (QWidget* webView : VisibleWebViews(window)) {
      const QWidget* holder = webView->parentWidget();
      painter.setClipRect(QRect(holder->mapTo(window, QPoint(0, 0)), holder->size()));
      painter.drawPixmap(webView->mapTo(window, QPoint(0, 0)), GrabWebView(webView));
    }
  }
  if (!picture.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
    return false;
  }
  PrintLine(path);
  // A window recorded on purpose is not recorded again as shown.
  StopWaitingFor(window);
  return true;
}

void WindowWatch::WhenRecorded(std::function<void()> done) {
  g_waiting.removeAll(QPointer<QWidget>());
  if (g_waiting.isEmpty()) {
    done();
    return;
  }
  g_whenRecorded.push_back(std::move(done));
}

QString WindowWatch::WindowClassName(const QWidget* window) {
  return ClassName(window);
}

void WindowWatch::Mark(const char* point) {
  if (ReportPaint())
    PrintLine(QStringLiteral("reached ") + QString::fromLatin1(point) + TimesNow());
}

bool WindowWatch::eventFilter(QObject* watched, QEvent* event) {
  // Only the events looked at here touch the object: Qt WebEngine's own objects, compiled
  // without type information, receive others and are never asked for their type.
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Paint && type != QEvent::Destroy)
    return QObject::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && !widget->isWindow() && event->type() == QEvent::Paint && !g_grabbing &&
      !g_waiting.isEmpty() && InsideWebView(widget)) {
    CheckWaitingSoon();
  }
  if (widget && widget->isWindow()) {
    if (event->type() == QEvent::Show && Active()) {
      // Recorded once the events that the showing caused (layout, first timers) have run, and
      // the pages of its web views have been drawn.
      if (!g_waiting.contains(QPointer<QWidget>(widget))) {
        g_waiting.append(widget);
        // A window that goes before it is recorded waits no longer.
        QObject::connect(widget, &QObject::destroyed, qApp, [] { StopWaitingFor(nullptr); });
      }
      WatchPageLoads(widget);
      QTimer::singleShot(0, widget,
                         [window = QPointer<QWidget>(widget)] { RecordWhenDrawn(window, false); });
      QTimer::singleShot(kPageWaitMs, widget,
                         [window = QPointer<QWidget>(widget)] { RecordWhenDrawn(window, true); });
    } else if (event->type() == QEvent::Paint && g_reportPaint && !g_painted.contains(widget)) {
      g_painted.insert(widget);
      PrintLine(QStringLiteral("painted ") + ClassName(widget) + TimesNow());
    } else if (event->type() == QEvent::Destroy) {
      g_painted.remove(widget);
    }
  }
  return QObject::eventFilter(watched, event);
}
