// The full-size picture viewer with a 6000 x 4000 JPEG and a 300-frame GIF, each figure
// printed beside a plain QImageReader decode of the same file in the same run:
//
// - opening the viewer on the picture to its first paint (aim: within 1.3 times the decode);
// - the GIF's first frame read by the viewer's picture alone, which must not wait for the
//   other frames (aim: within 1.3 times the decode, which reads the first frame only);
// - the least any opening must do, printed without an aim: the first frame read and drawn
//   scaled into the window's display rectangle once, as the viewer draws it;
// - one zoom step of the JPEG repainted, and one pan step of the zoomed JPEG repainted (aim:
//   under 16 ms each);
// - one animation step of the GIF with its repaint, and the first step after an opening
//   (aim: under 5 ms each).
//
// Each figure is the median of its runs. Measure in a build without the sanitizers
// (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release). The program exits 1 when a figure is over
// its aim.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "GifFixture.h"
#include "PictureDraw.h"
#include "PopupTimers.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "ShowSrcPic.h"
#include "SkinFiles.h"
#include "ViewerPicture.h"

namespace {

using BenchMeasures::Ms;
using BenchMeasures::Median;

bool g_over = false;

double PlainDecode(const QString& path, int runs) {
  return Median(
      [&] {
        QImageReader reader(path);
        reader.setAllocationLimit(256);
        const QImage image = reader.read();
        if (image.isNull()) std::printf("plain decode failed: %s\n", qPrintable(path));
      },
      runs);
}

void Report(const char* figure, double ms, double decodeMs, double aimMs) {
  const bool over = ms > aimMs;
  g_over = g_over || over;
  std::printf("%-34s %9.2f ms  %9.2f ms  (%.2f times)  aim %7.2f ms  %s\n", figure, ms, decodeMs,
              ms / decodeMs, aimMs, over ? "MISSED" : "met");
}

void Inform(const char* figure, double ms, double decodeMs) {
  std::printf("%-34s %9.2f ms  %9.2f ms  (%.2f times)\n", figure, ms, decodeMs, ms / decodeMs);
}

// The viewer painted as the window system would paint it.
void Paint(CShowSrcPic& viewer) {
  QImage target(viewer.size(), QImage::Format_ARGB32_Premultiplied);
  viewer.render(&target);
}

QString WriteJpeg(const QString& folder) {
  QImage picture(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      line[x] = qRgb((x * 7 + y) & 255, (y * 3 + (x >> 3)) & 255, ((x ^ y) * 5) & 255);
  }
  const QString path = folder + QStringLiteral("/big.jpg");
  picture.save(path, "JPEG", 85);
  return path;
}

QString WriteGif(const QString& folder) {
  std::vector<QColor> colours;
  for (int i = 0; i < 256; ++i)
    colours.push_back(QColor::fromHsv(i * 360 / 256, 200, 230));
  std::vector<GifFixtureFrame> frames;
  for (int i = 0; i < 300; ++i)
    frames.push_back({QRect((i * 7) % 200, (i * 5) % 150, 280, 210), i % 256, 4});
  const QString path = folder + QStringLiteral("/anim.gif");
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(MakeGif(QSize(480, 360), colours, frames).bytes);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir data;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench"));
  QDir().mkpath(SessionPaths::UserFolder());
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  CreateSharedFonts();
  PopupTimers::ManualScope manualTimers;
  const QString recv = SessionPaths::UserFolder() + QStringLiteral("/recvpic");
  QDir().mkpath(recv);
  const QString jpeg = WriteJpeg(recv);
  const QString gif = WriteGif(recv);

  std::printf("%-34s %12s  %12s\n", "figure", "viewer", "plain decode");
  const double jpegDecode = PlainDecode(jpeg, 5);
  const double open = Median(
      [&] {
        OpenPictureViewer({jpeg}, 0);
        Paint(*g_ShowSrcPic);
      },
      5);
  Report("open 6000 x 4000 JPEG, first paint", open, jpegDecode, 1.3 * jpegDecode);
  CShowSrcPic& viewer = *g_ShowSrcPic;
  int zooms = 0;
  const double zoom = Median(
      [&] {
        if (++zooms % 40 == 0) viewer.ResetZoom();
        viewer.ZoomIn();
        Paint(viewer);
      },
      30);
  Report("zoom step, repainted", zoom, jpegDecode, 16);
  const QPoint centre = viewer.DisplayRect().center();
  const QPoint global = viewer.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&viewer, &press);
  int step = 0;
  const double pan = Median(
      [&] {
        const QPoint offset((step % 2 ? 8 : -8), (step % 2 ? 5 : -5));
        ++step;
        QMouseEvent move(QEvent::MouseMove, centre + offset, global + offset, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &move);
        Paint(viewer);
      },
      30);
  if (!viewer.IsDragging()) std::printf("the pan did not drag the picture\n");
  Report("pan step, repainted", pan, jpegDecode, 16);

  // A frame of the GIF takes about a millisecond: more runs keep the medians steady.
  constexpr int kGifRuns = 31;
  const double gifDecode = PlainDecode(gif, kGifRuns);
  const double openGif = Median(
      [&] {
        OpenPictureViewer({gif}, 0);
        Paint(*g_ShowSrcPic);
      },
      kGifRuns);
  Report("open 300-frame GIF, first paint", openGif, gifDecode, 1.3 * gifDecode);
  // The GIF's first frame as the viewer reads it.
  const auto readFirstFrame = [&gif](ViewerPicture& picture) {
    auto file = std::make_unique<QFile>(gif);
    QString error;
    if (!file->open(QIODevice::ReadOnly) ||
        !picture.Load(std::move(file), ViewerPictureLimits{}, error))
      std::printf("the GIF was not read: %s\n", qPrintable(error));
  };
  const double firstFrame = Median(
      [&] {
        ViewerPicture picture;
        readFirstFrame(picture);
      },
      kGifRuns);
  Report("GIF first frame read", firstFrame, gifDecode, 1.3 * gifDecode);
  const QRect display = viewer.DisplayRect();
  const QRect source = viewer.SourceRect();
  const double floor = Median(
      [&] {
        ViewerPicture picture;
        readFirstFrame(picture);
        QImage window(viewer.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&window);
        DrawScaledPicture(painter, display, picture.Image(), source);
      },
      kGifRuns);
  Inform("GIF first frame read and scaled", floor, gifDecode);
  // A step repaints the picture's rectangle only.
  QImage target(viewer.size(), QImage::Format_ARGB32_Premultiplied);
  const auto animationStep = [&] {
    viewer.OnTimer(CShowSrcPic::kAnimationTimer);
    viewer.render(&target, viewer.DisplayRect().topLeft(), QRegion(viewer.DisplayRect()));
  };
  const double animation = Median(animationStep, 300);
  Report("animation step, repainted", animation, gifDecode, 5);
  std::printf("frames %d, at frame %d\n", viewer.Picture().FrameCount(),
              viewer.Picture().CurrentFrame());
  // The first step after an opening also reads the first frame again, with the reader that
  // reads the later ones.
  std::vector<double> firstSteps;
  for (int i = 0; i < kGifRuns; ++i) {
    OpenPictureViewer({gif}, 0);
    Paint(viewer);
    firstSteps.push_back(Median(animationStep, 1));
  }
  Report("first animation step, repainted", Median(firstSteps), gifDecode, 5);
  delete g_ShowSrcPic;
  return g_over ? 1 : 0;
}
