// Exporting a drawing over an animated picture as a GIF: 20 frames of 371 x 250, each the
// picture's frame scaled into the drawing plus 50 pen strokes, rendered by the drawing
// editor's renderer and reduced and written by the GIF writer as the editor's export does, printed
// beside saving the same rendered frames as PNG files with QImage::save in the same run. The
// export's time is split into rendering, colour reduction (octree and index arrays) and LZW coding
// with the frames' blocks.
//
// Aim: the whole export under 1 s. Each figure is the median of its runs. Measure in a build
// without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release). The program exits 1
// when the export is over its aim.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchMeasures.h"
#include "GifWriter.h"
#include "GraffitiRendering.h"
#include "GraffitiTools.h"
#include "HStrokePencil.h"

namespace {

using BenchMeasures::Clock;

constexpr int kFrames = 20;
constexpr int kStrokes = 50;
const QSize kDrawing(371, 250);
constexpr double kAimMs = 1000;

double Ms(std::chrono::nanoseconds time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

// An animated picture of at most 256 colours, smaller than the drawing, as a GIF would load:
// a sky of 64 shades with a ball crossing it.
std::vector<QImage> PictureFrames() {
  std::vector<QImage> frames;
  for (int i = 0; i < kFrames; ++i) {
    QImage frame(200, 135, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x)
        frame.setPixel(x, y, qRgb(40 + (y / 4) * 4, 90 + (x / 8) * 2, 200 - (y / 4) * 2));
    QPainter painter(&frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 60, 40));
    painter.drawEllipse(QPoint(10 + i * 9, 60 + (i % 5) * 6), 18, 18);
    frames.push_back(frame);
  }
  return frames;
}

// Pen strokes of the editor's colours and widths, each a mouse path of 30 moves, made as the
// editor makes them: the first point, then one Track per move, limited to the drawing.
std::vector<std::unique_ptr<HStroke>> PenStrokes() {
  std::mt19937 random(61);
  std::uniform_int_distribution<int> x(0, kDrawing.width() - 1), y(0, kDrawing.height() - 1),
      step(-12, 12), colour(0, int(CGraffitiTools::kPalette.size()) - 1), width(1, 5);
  std::vector<std::unique_ptr<HStroke>> strokes;
  for (int i = 0; i < kStrokes; ++i) {
    auto stroke = std::make_unique<HStrokePencil>();
    stroke->m_crColor = CGraffitiTools::kPalette[colour(random)];
    stroke->m_nPenWidth = width(random);
    stroke->m_tracker.m_rect = QRect(QPoint(0, 0), kDrawing);
    QPoint point(x(random), y(random));
    stroke->AddPoint(point.x(), point.y());
    for (int move = 0; move < 30; ++move) {
      point += QPoint(step(random), step(random));
      stroke->Track(nullptr, point);
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

// One frame of the drawing as the editor renders it: the picture's frame scaled into the
// drawing, then the strokes.
QImage RenderFrame(const QImage& picture, const std::vector<std::unique_ptr<HStroke>>& strokes) {
  const QRect drawing(QPoint(0, 0), kDrawing);
  return RenderDrawing(picture, drawing, strokes, drawing);
}

struct Export {
  std::chrono::nanoseconds total{0}, render{0};
  GifTimings timings;
  qint64 bytes = 0;
};

Export ExportGif(const QString& path, const std::vector<QImage>& picture,
                 const std::vector<std::unique_ptr<HStroke>>& strokes) {
  Export result;
  const auto start = Clock::now();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    std::printf("cannot create %s\n", qPrintable(path));
    std::exit(2);
  }
  CGifWriter writer(file);
  for (const QImage& pictureFrame : picture) {
    const auto renderStart = Clock::now();
    const QImage frame = RenderFrame(pictureFrame, strokes);
    result.render += Clock::now() - renderStart;
    if (!writer.AddFrame(frame, 10)) break;
  }
  if (!writer.Finish() || !file.commit()) {
    std::printf("export failed: %s\n", qPrintable(writer.errorString()));
    std::exit(2);
  }
  result.total = Clock::now() - start;
  result.timings = writer.timings();
  result.bytes = QFileInfo(path).size();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTemporaryDir folder;
  const std::vector<QImage> picture = PictureFrames();
  const std::vector<std::unique_ptr<HStroke>> strokes = PenStrokes();

  constexpr int kRuns = 5;
  std::vector<Export> exports;
  for (int run = 0; run < kRuns; ++run)
    exports.push_back(ExportGif(folder.filePath(QStringLiteral("drawing.gif")), picture, strokes));
  std::sort(exports.begin(), exports.end(),
            [](const Export& a, const Export& b) { return a.total < b.total; });
  const Export& median = exports[kRuns / 2];

  std::vector<QImage> rendered;
  for (const QImage& frame : picture)
    rendered.push_back(RenderFrame(frame, strokes));
  qint64 pngBytes = 0;
  const double pngMs = BenchMeasures::Median(
      [&] {
        pngBytes = 0;
        for (int i = 0; i < kFrames; ++i) {
          const QString path = folder.filePath(QStringLiteral("frame%1.png").arg(i));
          rendered[i].save(path, "PNG");
          pngBytes += QFileInfo(path).size();
        }
      },
      kRuns);

  const bool over = Ms(median.total) > kAimMs;
  std::printf("%d frames of %d x %d with %d strokes, median of %d runs\n", kFrames,
              kDrawing.width(), kDrawing.height(), kStrokes, kRuns);
  std::printf("%-32s %9.2f ms  aim %.0f ms%s   %lld bytes\n", "GIF export", Ms(median.total),
              kAimMs, over ? "  OVER" : "", static_cast<long long>(median.bytes));
  std::printf("%-32s %9.2f ms\n", "  rendering the frames", Ms(median.render));
  std::printf("%-32s %9.2f ms\n", "  colour reduction", Ms(median.timings.quantize));
  std::printf("%-32s %9.2f ms\n", "  LZW coding and blocks", Ms(median.timings.lzw));
  std::printf("%-32s %9.2f ms               %lld bytes\n", "PNG of the same frames (QImage)", pngMs,
              static_cast<long long>(pngBytes));
  return over ? 1 : 0;
}
