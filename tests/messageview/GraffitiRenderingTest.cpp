// What the drawing editor makes of its drawing apart from the window.

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GraffitiRendering.h"
#include "HStrokeLine.h"

// Drawings are turned into images and files here, and single pixels, detected file formats and
// return values are checked. RenderDrawing paints the scaled picture and the visible strokes on
// white and returns just the save rectangle, so a canvas point is found in the image after
// subtracting that rectangle's corner, here (5, 5). The saving and export tests write into a
// temporary directory that is removed when the test ends.
TEST(GraffitiRendering, RendersThePictureInItsFrameAndTheVisibleStrokes) {
  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  std::vector<std::unique_ptr<HStroke>> strokes;
  for (const bool hidden : {false, true}) {
    auto line = std::make_unique<HStrokeLine>();
    line->AddPoint(10, hidden ? 60 : 50);
    line->AddPoint(90, hidden ? 60 : 50);
    line->m_bHidden = hidden;
    strokes.push_back(std::move(line));
  }
  const QImage image = RenderDrawing(picture, QRect(20, 20, 40, 20), strokes, QRect(5, 5, 100, 80));
  ASSERT_EQ(image.size(), QSize(100, 80));
  EXPECT_EQ(image.pixel(30 - 5, 30 - 5), qRgb(0, 0, 255));  // scaled into the frame
  // Canvas point (70, 30) lies right of the frame, which ends at x 60, so the white background
  // shows.
  EXPECT_EQ(image.pixel(70 - 5, 30 - 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(40 - 5, 50 - 5), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(40 - 5, 60 - 5), qRgb(255, 255, 255));  // undone
  EXPECT_TRUE(RenderDrawing(picture, QRect(20, 20, 40, 20), strokes, QRect()).isNull());
}

// The extension is compared without regard to case, and an unknown or absent one falls back to
// BMP.
TEST(GraffitiRendering, SavesByExtension) {
  QTemporaryDir dir;
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  const struct {
    const char* name;
    QByteArray format;
  } cases[] = {{"a.PNG", "png"}, {"b.jpg", "jpeg"}, {"c.jpeg", "jpeg"},
               {"d.bmp", "bmp"}, {"e.tif", "bmp"},  {"f", "bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(SaveImageByExtension(image, path));
    QImageReader reader(path);
    // Makes the reader judge by the file's bytes, so "e.tif" is recognised as the BMP it really
    // contains.
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
  }
  // A null image and a missing directory both come back as false; the directory is not created.
  EXPECT_FALSE(SaveImageByExtension(QImage(), dir.filePath(QStringLiteral("g.png"))));
  EXPECT_FALSE(SaveImageByExtension(image, dir.filePath(QStringLiteral("no/such/h.png"))));
}

TEST(GraffitiRendering, ACancelledExportWritesNothing) {
  QTemporaryDir dir;
  GifExportJob job;
  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::red);
  job.frames = {frame, frame};
  job.delays = {10, 10};
  job.frame = QRect(0, 0, 8, 8);
  job.save = QRect(0, 0, 8, 8);
  job.path = dir.filePath(QStringLiteral("x.gif"));
  // Set before the call, so the export sees the cancellation from the start.
  const std::atomic<bool> cancel{true};
  EXPECT_FALSE(RunGifExport(job, {}, cancel));
  EXPECT_FALSE(QFile::exists(job.path));
  // With the cancel flag now clear, the empty save rectangle alone must make the export fail,
  // again without leaving a file.
  job.save = QRect();  // nothing to render
  const std::atomic<bool> go{false};
  EXPECT_FALSE(RunGifExport(job, {}, go));
  EXPECT_FALSE(QFile::exists(job.path));
}
