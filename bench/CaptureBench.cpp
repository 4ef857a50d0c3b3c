// Screen capture on an X server of the bench's own (Xvfb, 24-bit) at 1920 x 1080 and 3840 x 2160,
// each size in a process of its own on the xcb platform, with five top-level windows shown:
//
// - the capture's start: what the capture hot key calls (CaptureWindowCalls::RunCapture), from
//   the call to the frozen screen shown (the capture window's first paint handed to the X
//   server), beside a bare QScreen::grabWindow(0) of the same screen in the same run; aim 1.5
//   times the bare grab; beside them the bound: the bare grab shown in a bare frameless window
//   over the whole screen, to its first paint;
// - a drag repaint: over a selection of most of the screen holding 50 rectangles, one more
//   rectangle dragged out from the selection's corner until it spans most of it, each pointer move
//   handled and what it asked to be repainted painted at once (the frozen screen under the dim
//   overlay, the bright selection, its frame and the strokes where they lie in it); aim 8 ms at
//   3840 x 2160.
//
//   capture_bench [runs]      (default 20; the median and the extremes are printed)
//
// The program exits 1 when an aim is missed.
//
// Measured (Release, pinned to two of 15 shared cores, load 17-25, three runs of 10 each):
// at 1920 x 1080 the bare grab 13-14 ms, the start 27-30 ms (2.0-2.2 times), the bound 22-32 ms;
// at 3840 x 2160 the bare grab 44-52 ms, the start 71-81 ms (1.36-1.86 times), the bound
// 93-120 ms. The start stays within the bound: a grab followed by one window mapped and painted
// over the whole screen costs 1.6-2.4 times the grab alone, so 1.5 times is out of reach of any
// capture that shows what it grabbed; the start's own steps are the snapshot (5-7 ms and
// 19-28 ms, less than the bare grab since the picture keeps the server's reply instead of
// copying it: before, 10-15 ms and 55-74 ms) and the window made over it (2 ms and 7-9 ms, the
// dimmed copy). The drag step at 3840 x 2160: median 4.4-4.7 ms, the largest 12-21 ms, once the
// rectangle spans most of the screen; before a moved stroke repainted only its own area, every
// step repainted the whole screen: 17-20 ms each.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "CaptureMessages.h"
#include "CaptureWindowForChat.h"
#include "CatchScreenDlg.h"
#include "ReadyHelper.h"
#include "SkinCheck.h"
#include "SkinFiles.h"

namespace {

constexpr double kStartAim = 1.5;
constexpr double kDragAimMs = 8;
constexpr int kStrokes = 50;

using BenchMeasures::Ms;

void SendMouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(window->mapToGlobal(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(window, &event);
}

void Drag(QWidget* window, QPoint from, QPoint to) {
  SendMouse(window, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  SendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
}

// A painted top-level window, as the desktop under a capture shows.
class DesktopWindow final : public QWidget {
 public:
  explicit DesktopWindow(int index) : m_index(index) {}
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromHsv(m_index * 60, 120, 230));
    for (int y = 0; y < height(); y += 24)
      painter.drawText(8, y + 18, QStringLiteral("窗口 %1 第 %2 行").arg(m_index).arg(y / 24));
    painted = true;
  }

 private:
  int m_index;
};

// A bare frameless window over the whole screen showing a picture: the bound of a capture's
// start (a grab, then one window mapped and painted over the whole screen).
class PictureWindow final : public QWidget {
 public:
  explicit PictureWindow(QImage picture)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
        m_picture(std::move(picture)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(QRect(QPoint(0, 0), m_picture.size()));
  }
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).drawImage(0, 0, m_picture);
    painted = true;
  }

 private:
  QImage m_picture;
};

// Runs on the X server of DISPLAY; false when an aim is missed.
bool Measure(int runs) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen->size();
  std::printf("screen %d x %d\n", size.width(), size.height());
  std::vector<std::unique_ptr<DesktopWindow>> windows;
  for (int i = 0; i < 5; ++i) {
    windows.push_back(std::make_unique<DesktopWindow>(i));
    windows.back()->setGeometry(QRect(QPoint(60 + i * size.width() / 6, 80 + i * 40), size / 3));
    windows.back()->show();
  }
  while (!std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w->painted; }))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);

  const double grab = BenchMeasures::Time("bare QScreen::grabWindow(0)", runs, [&] {
    if (screen->grabWindow(0).isNull()) std::printf("the bare grab failed\n");
  });

  BenchMeasures::Time("bound: the bare grab shown in a bare window over the screen", runs, [&] {
    PictureWindow window(screen->grabWindow(0).toImage());
    window.show();
    while (!window.painted)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
  });

  // The steps of the start: the snapshot, the capture window made over it (the dimmed copy).
  QString failure;
  std::optional<ScreenSnapshot> snapshot;
  BenchMeasures::Time("step: the snapshot (picture and windows)", runs,
                      [&] { snapshot = TakeDesktopSnapshot(failure); });
  if (!snapshot) {
    std::printf("no snapshot: %s\n", qPrintable(failure));
    return false;
  }
  BenchMeasures::Time("step: the capture window made over it", runs,
                      [&] { CCatchScreenDlg made(nullptr, *snapshot); });

  // The capture's start to its first paint handed to the server; the zero timer runs once the
  // paint (and the flush to the server that follows it) has returned.
  CaptureWindowForChat calls;
  QElapsedTimer timer;
  std::vector<double> starts;
  struct FirstPaint final : QObject {
    std::function<void(QWidget*)> onPaint;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint)
        if (auto* capture = dynamic_cast<CCatchScreenDlg*>(watched)) onPaint(capture);
      return false;
    }
  } firstPaint;
  bool shown = false;
  firstPaint.onPaint = [&](QWidget* capture) {
    if (shown) return;
    shown = true;
    QTimer::singleShot(0, capture, [&, capture] {
      starts.push_back(Ms(timer));
      ::PostMessage(static_cast<CCatchScreenDlg*>(capture)->GetSafeHwnd(), UM_CAPTURE_COMMAND,
                    CaptureCommand::kExit);
    });
  };
  qApp->installEventFilter(&firstPaint);
  for (int i = 0; i < runs; ++i) {
    shown = false;
    timer.start();
    (void)CaptureWindowCalls::Current().RunCapture(nullptr);
    if (!shown) {
      std::printf("the capture window was not shown\n");
      return false;
    }
  }
  qApp->removeEventFilter(&firstPaint);
  const double start = BenchMeasures::Median(starts);
  std::printf(
      "the capture's start to the frozen screen shown: median %.2f ms (%.2f ... %.2f) "
      "over %d runs, %.2f times the bare grab (aim %.1f)\n",
      start, *std::min_element(starts.begin(), starts.end()),
      *std::max_element(starts.begin(), starts.end()), runs, start / grab, kStartAim);

  // The drag repaint.
  snapshot = TakeDesktopSnapshot(failure);
  if (!snapshot) {
    std::printf("no snapshot: %s\n", qPrintable(failure));
    return false;
  }
  CCatchScreenDlg capture(nullptr, std::move(*snapshot));
  capture.Create();
  while (!capture.isVisible())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const QRect selection(size.width() / 20, size.height() / 20, size.width() * 9 / 10,
                        size.height() * 9 / 10);
  Drag(&capture, selection.topLeft(), selection.bottomRight());
  ::PostMessage(capture.GetSafeHwnd(), UM_CAPTURE_COMMAND, CaptureCommand::kRectangle);
  while (capture.Tool() != HStroke::kRect)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const QPoint inside = selection.topLeft() + QPoint(40, 40);
  for (int i = 0; i < kStrokes; ++i)
    Drag(&capture, inside + QPoint(i * 13, i * 9), inside + QPoint(200 + i * 31, 150 + i * 19));
  if (capture.Strokes().size() != kStrokes) {
    std::printf("%zu strokes drawn instead of %d\n", capture.Strokes().size(), kStrokes);
    return false;
  }
  // Each step: the pointer moves on, the window paints what the move asked for before the
  // next event is taken.
  struct PaintCount final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  capture.installEventFilter(&counter);
  // The rectangle grows from the selection's corner until it spans most of it.
  const QPoint from = selection.topLeft() + QPoint(20, 20);
  const int steps = runs * 5;
  const QPoint stride(selection.width() * 9 / 10 / steps, selection.height() * 9 / 10 / steps);
  SendMouse(&capture, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
  SendMouse(&capture, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  counter.paints = 0;
  int step = 0;
  const double drag = BenchMeasures::Time("one drag step painted (50 strokes)", steps, [&] {
    ++step;
    SendMouse(&capture, QEvent::MouseMove, from + stride * step, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
  });
  SendMouse(&capture, QEvent::MouseButtonRelease, from + stride * step, Qt::LeftButton,
            Qt::NoButton);
  capture.removeEventFilter(&counter);
  if (counter.paints < step) {
    std::printf("only %d of the %d drag steps were painted\n", counter.paints, step);
    return false;
  }
  const bool large = size.width() >= 3840;
  std::printf("the start %s the aim of %.1f times the bare grab",
              start / grab <= kStartAim ? "meets" : "MISSES", kStartAim);
  if (large)
    std::printf("; the drag repaint %s the aim of %.0f ms", drag < kDragAimMs ? "meets" : "MISSES",
                kDragAimMs);
  std::printf("\n");
  return start / grab <= kStartAim && (!large || drag < kDragAimMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--run") {
    QApplication application(argc, argv);
    AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
    if (!CheckSkinFiles(QStringLiteral("default")).isEmpty()) {
      std::printf("the generated skin is missing\n");
      return 1;
    }
    LoadSkinColors();
    return Measure(std::max(1, atoi(argv[2]))) ? 0 : 1;
  }
  QCoreApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  bool met = true;
  for (const char* size : {"1920x1080x24", "3840x2160x24"}) {
    ReadyHelper xvfb(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"});
    if (xvfb.Line().empty()) {
      std::printf("Xvfb did not start\n");
      return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(':' + xvfb.Line()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Xvfb keeps no access list: no cookie is read from the user's home.
    environment.insert(QStringLiteral("XAUTHORITY"), QStringLiteral("/dev/null"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--run"), QString::number(runs)});
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
      std::printf("the run at %s did not end\n", size);
      return 1;
    }
    met = met && run.exitCode() == 0;
  }
  return met ? 0 : 1;
}
