// The message view with 1,000, 5,000 and 10,000 messages (a third with an emoticon that
// animates, 100 with a picture), each figure printed beside the same text as plain paragraphs
// in a bare QTextDocument in the same run:
//
// - appending one message to the full view, following the end (aim: median under 1 ms at
//   10,000; the 99th percentile is printed);
// - painting a 600 x 420 screen while the emoticons animate (aim: under 8 ms);
// - filling an empty view with 200 stored bodies and painting it (aim: under 50 ms);
// - one tick of the view's timer (aim: under 0.5 ms);
// - a mouse move over the screen's items, in a view that keeps its position index (aim:
//   median under 1 ms at 10,000), beside a bare QTextEdit showing the plain document, and the
//   rebuild of a stale position index;
// - the memory the view takes (aim: under 40 MB at 10,000);
// - the reflow after a width change (aim: under 0.5 s).
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a figure is over its aim.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"

namespace {

using BenchMeasures::Ms;

constexpr int kWidth = 600;
constexpr int kHeight = 420;
constexpr int kPictures = 100;
bool g_over = false;

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The heap in use (blocks handed out, large mapped blocks included), which freed memory of an
// earlier run does not count in as the resident size would. Under the sanitizers, which keep
// their own heap, the resident size instead.
double ResidentMb() {
  const struct mallinfo2 info = mallinfo2();
  if (info.uordblks + info.hblkhd > 0)
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Report(const char* what, int messages, double value, double plain, double aim,
            const char* unit) {
  const bool over = aim > 0 && value > aim;
  g_over = g_over || over;
  std::printf("%-34s %6d  %9.3f %s  (plain document %9.3f %s)%s\n", what, messages, value, unit,
              plain, unit, over ? "  OVER AIM" : "");
}

// Message i: text, a third with an emoticon, some with a picture.
QString Message(int i, int total) {
  QString text = QStringLiteral("消息 %1：今天下午三点在二楼会议室开会，请准时参加。").arg(i);
  if (i % 3 == 0) text += QStringLiteral("[/:smile]");
  if (i % std::max(1, total / kPictures) == 1)
    text += QStringLiteral("[PIC]%1/recvpic/%2[\\PIC]")
                .arg(SessionPaths::UserFolder())
                .arg(i % kPictures);
  return text;
}

QString PlainOf(const QString& message) {
  QString plain = message;
  plain.replace(QStringLiteral("[/:smile]"), QStringLiteral(" "));
  return plain;
}

struct Fixture {
  KnownCodes known;
  double viewMb = 0;
  double plainMb = 0;
  std::unique_ptr<CRichEditCtrlEx> view;
  std::unique_ptr<QTextDocument> plain;
};

void Fill(Fixture& f, int messages) {
  const double start = ResidentMb();
  f.view = std::make_unique<CRichEditCtrlEx>();
  f.view->m_fitPictures = true;
  f.view->resize(kWidth, kHeight);
  f.view->show();
  for (int i = 0; i < messages; ++i)
    f.view->AppendMessageBody(Message(i, messages) + u'\n', f.known);
  QApplication::processEvents();
  f.viewMb = ResidentMb() - start;
  f.plain = std::make_unique<QTextDocument>();
  f.plain->setTextWidth(kWidth - 20);
  QTextCursor cursor(f.plain.get());
  for (int i = 0; i < messages; ++i)
    cursor.insertText(PlainOf(Message(i, messages)) + u'\n');
  f.plain->documentLayout()->documentSize();
  f.plainMb = ResidentMb() - start - f.viewMb;
}

double PaintView(CRichEditCtrlEx& view) {
  QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer timer;
  timer.start();
  view.viewport()->render(&screen);
  return Ms(timer);
}

double PaintPlain(QTextDocument& document) {
  QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&screen);
  const double bottom = document.documentLayout()->documentSize().height();
  painter.translate(0, -(bottom - kHeight));
  QElapsedTimer timer;
  timer.start();
  document.drawContents(&painter, QRectF(0, bottom - kHeight, kWidth, kHeight));
  return Ms(timer);
}

// Median of mouse moves over a grid of points of the widget's viewport.
double MedianMouseMove(QWidget* viewport) {
  std::vector<double> moves;
  for (int i = 0; i < 200; ++i) {
    const QPointF at(10 + (i * 37) % (kWidth - 40), 5 + (i * 53) % (kHeight - 10));
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(viewport, &move);
    moves.push_back(Ms(timer));
  }
  return Percentile(moves, 0.5);
}

void MeasureMouseMoves(Fixture& f, int messages) {
  // The index is stale: the view rebuilds it (as the first move after an owner's change does).
  f.view->m_keepPositionIndex = true;
  QElapsedTimer timer;
  timer.start();
  f.view->RebuildPositionIndex();
  const double rebuild = Ms(timer);
  Report("rebuild a stale position index", messages, rebuild, 0, 0, "ms");
  // The items on screen are drawn, so the view knows where they are.
  QImage screen(f.view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  f.view->viewport()->render(&screen);
  QTextEdit bare;
  bare.setDocument(f.plain.get());
  bare.resize(kWidth, kHeight);
  bare.show();
  bare.verticalScrollBar()->setValue(bare.verticalScrollBar()->maximum());
  QApplication::processEvents();
  Report("mouse move over items, median", messages, MedianMouseMove(f.view->viewport()),
         MedianMouseMove(bare.viewport()), messages == 10000 ? 1.0 : 0, "ms");
  f.view->m_keepPositionIndex = false;
}

void Measure(int messages, const KnownCodes& known) {
  Fixture f;
  f.known = known;
  Fill(f, messages);

  // Appending while following the end.
  std::vector<double> appends;
  std::vector<double> plainAppends;
  for (int i = 0; i < 200; ++i) {
    QElapsedTimer timer;
    timer.start();
    f.view->AppendMessageBody(Message(messages + i, messages) + u'\n', f.known);
    appends.push_back(Ms(timer));
    QTextCursor cursor(f.plain.get());
    cursor.movePosition(QTextCursor::End);
    timer.restart();
    cursor.insertText(PlainOf(Message(messages + i, messages)) + u'\n');
    f.plain->documentLayout()->documentSize();
    plainAppends.push_back(Ms(timer));
  }
  Report("append, median", messages, Percentile(appends, 0.5), Percentile(plainAppends, 0.5),
         messages == 10000 ? 1.0 : 0, "ms");
  Report("append, 99th percentile", messages, Percentile(appends, 0.99),
         Percentile(plainAppends, 0.99), 0, "ms");

  // A screen with animating emoticons: the timer turns them on, a few frames pass.
  f.view->OnTimer(kViewTimer);
  std::vector<double> paints;
  std::vector<double> plainPaints;
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    paints.push_back(PaintView(*f.view));
    plainPaints.push_back(PaintPlain(*f.plain));
  }
  Report("paint a screen (animating)", messages, Percentile(paints, 0.5),
         Percentile(plainPaints, 0.5), 8.0, "ms");

  std::vector<double> ticks;
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer timer;
    timer.start();
    f.view->OnTimer(kViewTimer);
    ticks.push_back(Ms(timer));
  }
  Report("timer tick", messages, Percentile(ticks, 0.5), 0, 0.5, "ms");
  MeasureMouseMoves(f, messages);
  Report("memory", messages, f.viewMb, f.plainMb, messages == 10000 ? 40.0 : 0, "MB");

  QElapsedTimer timer;
  timer.start();
  f.view->resize(kWidth - 40, kHeight);
  f.view->document()->documentLayout()->documentSize();
  const double reflow = Ms(timer);
  timer.restart();
  f.plain->setTextWidth(kWidth - 60);
  f.plain->documentLayout()->documentSize();
  Report("reflow on a width change", messages, reflow, Ms(timer), 500, "ms");
}

void MeasureStoredFill(const KnownCodes& known) {
  CRichEditCtrlEx view;
  view.resize(kWidth, kHeight);
  view.show();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 200; ++i)
    view.AppendMessageBody(Message(i, 200) + u'\n', known);
  QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  view.viewport()->render(&screen);
  const double filled = Ms(timer);
  QTextDocument plain;
  plain.setTextWidth(kWidth - 20);
  timer.restart();
  QTextCursor cursor(&plain);
  for (int i = 0; i < 200; ++i)
    cursor.insertText(PlainOf(Message(i, 200)) + u'\n');
  PaintPlain(plain);
  Report("fill 200 stored bodies and paint", 200, filled, Ms(timer), 50, "ms");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir data;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench"));
  const QString recv = SessionPaths::UserFolder() + QStringLiteral("/recvpic");
  QDir().mkpath(recv);
  for (int i = 0; i < kPictures; ++i) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 3 % 360, 150, 220));
    picture.save(recv + QStringLiteral("/%1").arg(i), "PNG");
  }
  KnownCodes known;
  known.pictures = {
      {QStringLiteral("[/:smile]"), AppPaths::ProgramPath(QStringLiteral("skin/loader.gif"))}};
  known.displayTags = true;
  known.userFolder = SessionPaths::UserFolder();
  std::printf("%-34s %6s  %12s\n", "figure", "count", "view");
  for (int messages : {1000, 5000, 10000})
    Measure(messages, known);
  MeasureStoredFill(known);
  return g_over ? 1 : 0;
}
