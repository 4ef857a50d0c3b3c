// The GIF writer and its octree quantiser: palettes and depths of reduced frames, the merge
// order of the octree, the LZW stream read back by a strict decoder (clear codes exactly
// where the table reaches 4096, 1-pixel frames, a restart at the last pixel), animations of
// at most 256 colours read back by Qt's GIF reader pixel for pixel with their delays, and
// the failures a caller must see.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <random>

#include "ColorOctree.h"
#include "GifLzw.h"
#include "GifQuantize.h"
#include "GifReference.h"
#include "GifWriter.h"

namespace {

// A picture of the given colours, each pixel one of them at random, in runs of 1 to maxRun.
QImage RandomPicture(QSize size, const std::vector<QRgb>& colours, std::mt19937& random,
                     int maxRun = 1) {
  QImage image(size, QImage::Format_RGB32);
  std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
  std::uniform_int_distribution<int> run(1, maxRun);
  QRgb colour = colours[pick(random)];
  int left = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      if (left-- <= 0) {
        colour = colours[pick(random)];
        left = run(random) - 1;
      }
      image.setPixel(x, y, colour);
    }
  return image;
}

std::vector<QRgb> RandomColours(int count, std::mt19937& random) {
  std::vector<QRgb> colours;
  std::uniform_int_distribution<int> component(0, 255);
  while (static_cast<int>(colours.size()) < count) {
    const QRgb colour = qRgb(component(random), component(random), component(random));
    if (std::find(colours.begin(), colours.end(), colour) == colours.end())
      colours.push_back(colour);
  }
  return colours;
}

// Every pixel a colour of its own.
QImage Gradient(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF));
  return image;
}

QImage Filled(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QRgb PaletteColour(const std::vector<std::uint8_t>& palette, int index) {
  return qRgb(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
}

QByteArray Encode(const std::vector<GifAnimationFrame>& frames, QString* error = nullptr) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  CGifWriter writer(buffer);
  bool written = true;
  for (const GifAnimationFrame& frame : frames)
    written = written && writer.AddFrame(frame.image, frame.delay);
  written = writer.Finish() && written;
  if (error) *error = writer.errorString();
  return written ? bytes : QByteArray();
}

struct QtFrame {
  QImage image;
  int delayMs = 0;
};

std::vector<QtFrame> ReadWithQt(const QByteArray& bytes, int* loopCount = nullptr) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  std::vector<QtFrame> frames;
  for (;;) {
    // Qt gives the delay of the frame just read.
    QImage image = reader.read();
    if (image.isNull()) break;
    frames.push_back({image.convertToFormat(QImage::Format_RGB32), reader.nextImageDelay()});
  }
  if (loopCount) *loopCount = reader.loopCount();
  return frames;
}

// Asserts the strict reading of one frame against what the quantiser made of the picture.
void ExpectFrameMatches(const ReferenceGifFrame& read, const QuantizedGifFrame& expected) {
  EXPECT_EQ(read.width, expected.width);
  EXPECT_EQ(read.height, expected.height);
  EXPECT_EQ(read.depth, expected.depth);
  EXPECT_EQ(read.minimumCodeSize, expected.depth);
  EXPECT_EQ(read.palette, expected.palette);
  EXPECT_TRUE(read.indices == expected.indices);
  for (int size : read.clearTableSizes)
    EXPECT_EQ(size, 4096);
}

// ---- the quantiser ----

TEST(GifQuantize, DepthsPalettesAndIndices) {
  std::mt19937 random(11);
  QImage indexed(7, 5, QImage::Format_Indexed8);
  indexed.setColorTable(
      {qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 9, 9), qRgb(0, 255, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      indexed.setPixel(x, y, (x + y) % 5);
  QImage mono(9, 4, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(250, 240, 230)});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x)
      mono.setPixel(x, y, (x ^ y) & 1);

  const struct {
    const char* name;
    QImage image;
    int depth;
    int colours;  // -1: at most 256
    bool exact;   // every pixel's colour is in the palette at its index
  } cases[] = {
      {"one pixel", Filled({1, 1}, qRgb(10, 20, 30)), 3, 1, true},
      {"one colour", Filled({37, 23}, qRgb(255, 0, 128)), 3, 1, true},
      {"eight colours", RandomPicture({30, 30}, RandomColours(8, random), random), 3, 8, true},
      {"nine colours", RandomPicture({30, 30}, RandomColours(9, random), random), 4, 9, true},
      {"17 colours", RandomPicture({40, 40}, RandomColours(17, random), random), 5, 17, true},
      {"129 colours", RandomPicture({60, 60}, RandomColours(129, random), random), 8, 129, true},
      {"256 colours", RandomPicture({64, 64}, RandomColours(256, random), random), 8, 256, true},
      {"65,536 colours", Gradient({256, 256}), 8, -1, false},
      {"random colours", RandomPicture({50, 50}, RandomColours(2500, random), random), 8, -1,
       false},
      {"an indexed picture keeps its table", indexed, 3, 5, true},
      {"a 1-bit picture keeps its table", mono, 3, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuantizedGifFrame frame;
    ASSERT_TRUE(QuantizeGifFrame(c.image, frame));
    EXPECT_EQ(frame.width, c.image.width());
    EXPECT_EQ(frame.height, c.image.height());
    EXPECT_EQ(frame.depth, c.depth);
    ASSERT_EQ(frame.palette.size(), 3u << c.depth);
    if (c.colours >= 0) {
      EXPECT_EQ(frame.colourCount, c.colours);
    }
    EXPECT_LE(frame.colourCount, 256);
    for (std::size_t i = 3 * frame.colourCount; i < frame.palette.size(); ++i)
      ASSERT_EQ(frame.palette[i], 0) << "palette byte " << i << " beyond the colours";
    ASSERT_EQ(frame.indices.size(), std::size_t(c.image.width()) * c.image.height());
    for (int y = 0; y < c.image.height(); ++y)
      for (int x = 0; x < c.image.width(); ++x) {
        const int index = frame.indices[std::size_t(y) * c.image.width() + x];
        ASSERT_LT(index, frame.colourCount);
        if (c.exact) {
          ASSERT_EQ(PaletteColour(frame.palette, index), c.image.pixel(x, y) | 0xFF000000)
              << x << "," << y;
        }
      }
  }
}

TEST(GifQuantize, ManyColoursStayNearTheirPixels) {
  // Reduced colours stay close: the gradient's 65,536 colours share 256 leaves.
  const QImage gradient = Gradient({256, 256});
  QuantizedGifFrame frame;
  ASSERT_TRUE(QuantizeGifFrame(gradient, frame));
  double error = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const QRgb got = PaletteColour(frame.palette, frame.indices[y * 256 + x]);
      const QRgb want = gradient.pixel(x, y);
      error += std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
               std::abs(qBlue(got) - qBlue(want));
    }
  EXPECT_LT(error / (256.0 * 256.0 * 3), 24.0);
}

// Indexed pictures whose table Qt completes are reduced as Qt shows them: no table is grey,
// an index beyond the table black.
TEST(GifQuantize, IncompleteColourTablesAreReadAsQtShowsThem) {
  // QImage::setPixel refuses such indices: the bytes are written directly.
  QImage badIndex(4, 4, QImage::Format_Indexed8);
  badIndex.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  badIndex.fill(1);
  badIndex.scanLine(3)[2] = 7;
  QImage noTable(4, 4, QImage::Format_Indexed8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      noTable.scanLine(y)[x] = static_cast<uchar>(16 * (x + 4 * y));
  ASSERT_EQ(badIndex.convertToFormat(QImage::Format_RGB32).pixel(2, 3), qRgb(0, 0, 0));
  ASSERT_EQ(noTable.convertToFormat(QImage::Format_RGB32).pixel(1, 0), qRgb(16, 16, 16));
  for (const QImage& image : {badIndex, noTable}) {
    QuantizedGifFrame frame;
    ASSERT_TRUE(QuantizeGifFrame(image, frame));
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(PaletteColour(frame.palette, frame.indices[4 * y + x]), shown.pixel(x, y));
  }
}

TEST(GifQuantize, RefusesWhatNoGifHolds) {
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"null", QImage()},
      {"wider than 65,535", QImage(65536, 1, QImage::Format_RGB32)},
      {"taller than 65,535", QImage(1, 65536, QImage::Format_Indexed8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuantizedGifFrame frame;
    frame.depth = 42;
    EXPECT_FALSE(QuantizeGifFrame(c.image, frame));
    EXPECT_EQ(frame.depth, 42) << "untouched on failure";
  }
}

// ---- the octree ----

// Palettes of trees fed: heavy colours each with a level-7 parent of their own, then the
// pixels of two pairs whose members share a level-7 parent.
TEST(ColorOctree, MergesTheFewestPixelsAtTheDeepestLevelFirst) {
  const struct {
    const char* name;
    int heavy;                                 // colours of 10 pixels each, no shared parents
    std::vector<std::pair<QRgb, int>> pixels;  // fed in order after the heavy ones
    std::vector<QRgb> present, absent;
  } cases[] = {
      {"257 colours: the light pair merges into its average",
       254,
       {{qRgb(100, 100, 101), 1}, {qRgb(100, 100, 100), 2}, {qRgb(7, 200, 7), 3}},
       {qRgb(100, 100, 100), qRgb(7, 200, 7)},
       {qRgb(100, 100, 101)}},
      {"equal sums: the parent made later merges",
       252,
       {{qRgb(50, 150, 50), 1},
        {qRgb(51, 150, 50), 1},
        {qRgb(60, 150, 60), 1},
        {qRgb(61, 150, 61), 1},
        {qRgb(1, 201, 1), 5}},
       {qRgb(50, 150, 50), qRgb(51, 150, 50), qRgb(60, 150, 60), qRgb(1, 201, 1)},
       {qRgb(61, 150, 61)}},
      {"256 colours: nothing merges",
       254,
       {{qRgb(100, 100, 101), 1}, {qRgb(100, 100, 100), 1}},
       {qRgb(100, 100, 101), qRgb(100, 100, 100)},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ColorOctree tree;
    auto feed = [&](QRgb colour, int count) {
      for (int i = 0; i < count; ++i) {
        tree.InsertColor(qRed(colour), qGreen(colour), qBlue(colour));
        while (tree.leafCount() > ColorOctree::maxColors)
          tree.MergeSmallestNode();
      }
    };
    for (int i = 0; i < c.heavy; ++i)
      feed(qRgb(2 * (i % 128), 2 * (i / 128), 0), 10);
    for (const auto& [colour, count] : c.pixels)
      feed(colour, count);
    EXPECT_LE(tree.leafCount(), 256);
    const std::vector<QRgb> palette = tree.BuildPalette();
    EXPECT_EQ(int(palette.size()), tree.leafCount());
    for (QRgb colour : c.present)
      EXPECT_NE(std::find(palette.begin(), palette.end(), colour), palette.end())
          << qRed(colour) << "," << qGreen(colour) << "," << qBlue(colour) << " missing";
    for (QRgb colour : c.absent)
      EXPECT_EQ(std::find(palette.begin(), palette.end(), colour), palette.end())
          << qRed(colour) << "," << qGreen(colour) << "," << qBlue(colour) << " kept";
    // Every colour fed still finds a leaf.
    int index = -1;
    for (const auto& [colour, count] : c.pixels)
      EXPECT_TRUE(tree.FindPaletteIndex(qRed(colour), qGreen(colour), qBlue(colour), index));
  }
}

// The frame's palette is the tree fed pixel by pixel from the bottom row up; fed from the top
// the same picture gives another palette, so the order is seen.
TEST(ColorOctree, FramesAreFedBottomRowFirst) {
  std::mt19937 random(5);
  const QImage picture = RandomPicture({64, 48}, RandomColours(600, random), random, 6);
  auto pixelByPixel = [](const QImage& image, bool bottomFirst) {
    ColorOctree tree;
    for (int row = 0; row < image.height(); ++row) {
      const int y = bottomFirst ? image.height() - 1 - row : row;
      for (int x = 0; x < image.width(); ++x) {
        const QRgb colour = image.pixel(x, y);
        tree.InsertColor(qRed(colour), qGreen(colour), qBlue(colour));
        while (tree.leafCount() > ColorOctree::maxColors)
          tree.MergeSmallestNode();
      }
    }
    return tree.BuildPalette();
  };
  QuantizedGifFrame frame;
  ASSERT_TRUE(QuantizeGifFrame(picture, frame));
  const std::vector<QRgb> bottomFirst = pixelByPixel(picture, true);
  ASSERT_EQ(frame.colourCount, int(bottomFirst.size()));
  for (int i = 0; i < frame.colourCount; ++i)
    ASSERT_EQ(PaletteColour(frame.palette, i), bottomFirst[i]) << "entry " << i;
  EXPECT_NE(pixelByPixel(picture, false), bottomFirst);
}

// ---- the file ----

// Each frame of the table written alone: the strict reading gives back the quantiser's
// indices and palette, clears fall only where the table reaches 4096, the file ends with the
// trailer, and Qt shows the palette colours.
TEST(GifWriter, FramesReadBackStrictly) {
  std::mt19937 random(3);
  auto indexedRow = [&](int length) {
    QImage image(length, 1, QImage::Format_Indexed8);
    const std::vector<QRgb> colours = RandomColours(256, random);
    image.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
    std::uniform_int_distribution<int> index(0, 255);
    for (int x = 0; x < length; ++x)
      image.setPixel(x, 0, index(random));
    return image;
  };
  // A row whose dictionary restarts right before its last pixel: the first restart of a long
  // row, found by reading it back, with the row cut one pixel after it.
  QImage longRow = indexedRow(20000);
  QuantizedGifFrame longFrame;
  ASSERT_TRUE(QuantizeGifFrame(longRow, longFrame));
  const ReferenceGif longRead = ReadReferenceGif(Encode({{longRow, 0}}));
  ASSERT_TRUE(longRead.error.isEmpty()) << qPrintable(longRead.error);
  ASSERT_FALSE(longRead.frames[0].clearPositions.empty());
  const QImage restartAtLast = longRow.copy(0, 0, longRead.frames[0].clearPositions[0] + 1, 1);
  ASSERT_EQ(ReadReferenceGif(Encode({{restartAtLast, 0}})).frames.at(0).clearPositions,
            std::vector<int>{restartAtLast.width() - 1});

  const struct {
    const char* name;
    QImage image;
    int clears;  // clear codes after the first
  } cases[] = {
      {"one pixel", Filled({1, 1}, qRgb(1, 2, 3)), 0},
      {"two pixels", RandomPicture({2, 1}, RandomColours(2, random), random), 0},
      {"one colour", Filled({40, 30}, qRgb(90, 80, 70)), 0},
      {"eight colours, 3-bit codes", RandomPicture({200, 200}, RandomColours(8, random), random),
       1},
      {"256 colours of noise", RandomPicture({120, 120}, RandomColours(256, random), random), 3},
      {"a restart at the last pixel", restartAtLast, 1},
      {"65,536 colours", Gradient({256, 256}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuantizedGifFrame expected;
    ASSERT_TRUE(QuantizeGifFrame(c.image, expected));
    const QByteArray bytes = Encode({{c.image, 7}});
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.back(), '\x3B');
    const ReferenceGif read = ReadReferenceGif(bytes);
    ASSERT_TRUE(read.error.isEmpty()) << qPrintable(read.error);
    EXPECT_TRUE(read.trailer);
    EXPECT_EQ(read.bytesAfterTrailer, 0);
    EXPECT_EQ(read.width, c.image.width());
    EXPECT_EQ(read.height, c.image.height());
    EXPECT_EQ(read.screenFlags, (expected.depth - 1) << 4) << "no global colour table";
    EXPECT_EQ(read.loopCount, 0) << "loops forever";
    ASSERT_EQ(read.frames.size(), 1u);
    const ReferenceGifFrame& frame = read.frames[0];
    EXPECT_EQ(frame.delay, 7);
    EXPECT_EQ(frame.controlFlags, 0x08) << "restore to background, no transparent colour";
    ExpectFrameMatches(frame, expected);
    if (c.clears == 0)
      EXPECT_TRUE(frame.clearTableSizes.empty());
    else
      EXPECT_GE(int(frame.clearTableSizes.size()), c.clears);

    const std::vector<QtFrame> shown = ReadWithQt(bytes);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].image.size(), c.image.size());
    for (int y = 0; y < c.image.height(); ++y)
      for (int x = 0; x < c.image.width(); ++x)
        ASSERT_EQ(shown[0].image.pixel(x, y),
                  PaletteColour(expected.palette, expected.indices[y * c.image.width() + x]))
            << x << "," << y;
  }
}

// Rows of every length up to 600 pixels: the end code is read at the width the decoder has
// reached after the last code, wherever that code leaves the table.
TEST(GifWriter, EndCodeAtEveryWidthBoundary) {
  std::mt19937 random(17);
  for (int length = 1; length <= 600; length += 1) {
    QImage row(length, 1, QImage::Format_Indexed8);
    row.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    std::uniform_int_distribution<int> index(0, 3);
    for (int x = 0; x < length; ++x)
      row.setPixel(x, 0, index(random));
    QuantizedGifFrame expected;
    ASSERT_TRUE(QuantizeGifFrame(row, expected));
    const ReferenceGif read = ReadReferenceGif(Encode({{row, 0}}));
    ASSERT_TRUE(read.error.isEmpty()) << length << ": " << qPrintable(read.error);
    ASSERT_TRUE(read.frames[0].indices == expected.indices) << length;
  }
}

// 247 codes of minimum size 3 leave the decoder's table at 256 after the last one, so it reads
// the end code at 9 bits: 4 + 7 x 4 + 16 x 5 + 32 x 6 + 64 x 7 + 127 x 8 + 9 = 1785 bits, 224
// bytes. At the last code's 8 bits the data would end one bit short, on a byte boundary.
TEST(GifLzw, EndCodeTakesTheWidthTheLastCodeReached) {
  std::vector<std::uint16_t> codes(247);
  for (std::size_t i = 0; i < codes.size(); ++i)
    codes[i] = static_cast<std::uint16_t>(i % 8);
  QByteArray out;
  WriteLzwCodes(out, codes, 3);
  ASSERT_EQ(out.size(), 1 + 224 + 1);
  EXPECT_EQ(static_cast<std::uint8_t>(out[0]), 224);
  EXPECT_EQ(out[224], '\0') << "the end code's ninth bit";
  EXPECT_EQ(out[225], '\0') << "block terminator";
}

// Random animations of at most 256 colours come back from Qt's GIF reader with the same
// pixels, frame count, delays and looping.
TEST(GifWriter, RandomAnimationsDecodeThroughQt) {
  std::mt19937 random(29);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::uniform_int_distribution<int> frameCount(1, 5), side(1, 90), colourCount(1, 256),
      delay(0, 400), run(1, 12);
  for (int animation = 0; animation < 12; ++animation) {
    SCOPED_TRACE(animation);
    const QSize size(side(random), side(random));
    std::vector<GifAnimationFrame> frames(frameCount(random));
    for (GifAnimationFrame& frame : frames) {
      frame.image =
          RandomPicture(size, RandomColours(colourCount(random), random), random, run(random));
      frame.delay = delay(random) + 2;  // Qt shows a delay of 0 or 1 as 100 ms
    }
    const QString path = folder.filePath(QStringLiteral("animation%1.gif").arg(animation));
    std::vector<int> progress;
    const GifSaveResult result =
        SaveGifAnimation(path, frames, [&](int p) { progress.push_back(p); });
    ASSERT_TRUE(result.saved) << qPrintable(result.error);
    EXPECT_TRUE(result.error.isEmpty());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int loopCount = 0;
    const std::vector<QtFrame> shown = ReadWithQt(bytes, &loopCount);
    EXPECT_EQ(loopCount, -1) << "loops forever";
    ASSERT_EQ(shown.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(shown[i].delayMs, frames[i].delay * 10) << "frame " << i;
      ASSERT_EQ(shown[i].image, frames[i].image) << "frame " << i;
    }
  }
}

TEST(GifWriter, ReportsFailuresAndLeavesNoFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QImage good = Filled({10, 10}, qRgb(1, 1, 1));
  const struct {
    const char* name;
    std::vector<GifAnimationFrame> frames;
    QString path;
    const char* error;
  } cases[] = {
      {"no frames", {}, folder.filePath("none.gif"), "without frames"},
      {"a null frame", {{QImage(), 5}}, folder.filePath("null.gif"), "cannot be reduced"},
      {"a second frame of another size",
       {{good, 5}, {Filled({11, 10}, 0), 5}, {good, 5}},
       folder.filePath("sizes.gif"),
       "the first was 10 x 10"},
      {"a missing folder", {{good, 5}}, folder.filePath("missing/a.gif"), "not created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> progress;
    const GifSaveResult result =
        SaveGifAnimation(c.path, c.frames, [&](int p) { progress.push_back(p); });
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.error.contains(QLatin1String(c.error))) << qPrintable(result.error);
    EXPECT_FALSE(QFile::exists(c.path));
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
  }

  // A failed save keeps the file that was there.
  const QString kept = folder.filePath("kept.gif");
  {
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  EXPECT_FALSE(SaveGifAnimation(kept, {{good, 1}, {QImage(), 1}}).saved);
  // So does a save cancelled between frames.
  std::atomic<bool> cancel{false};
  int framesDone = 0;
  const GifSaveResult cancelled = SaveGifAnimation(
      kept, {{good, 1}, {good, 1}, {good, 1}},
      [&](int) {
        ++framesDone;
        cancel = true;
      },
      &cancel);
  EXPECT_FALSE(cancelled.saved);
  EXPECT_TRUE(cancelled.error.contains(QLatin1String("cancelled")));
  EXPECT_EQ(framesDone, 1);
  QFile old(kept);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "old");

  // A device that refuses bytes fails the frame, and every later call.
  QByteArray bytes;
  QBuffer readOnly(&bytes);
  readOnly.open(QIODevice::ReadOnly);
  CGifWriter writer(readOnly);
  EXPECT_FALSE(writer.AddFrame(good, 1));
  EXPECT_TRUE(writer.errorString().contains(QLatin1String("write failed")));
  EXPECT_FALSE(writer.AddFrame(good, 1));
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(writer.frameCount(), 0);
}

// Pictures of several formats, and indexed pictures with any table, of random bytes give
// files the strict reading accepts.
TEST(GifWriter, ArbitraryPicturesGiveReadableFiles) {
  std::mt19937 random(41);
  std::uniform_int_distribution<int> side(1, 40), byte(0, 255), tableSize(0, 256), kind(0, 4);
  const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16,
                                    QImage::Format_Grayscale8, QImage::Format_RGB888};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int width = side(random), height = side(random);
    const int which = kind(random);
    QImage image(width, height, which == 4 ? QImage::Format_Indexed8 : formats[which]);
    if (which == 4) {
      QList<QRgb> table(tableSize(random));
      for (QRgb& colour : table)
        colour = qRgba(byte(random), byte(random), byte(random), byte(random));
      image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y) {
      uchar* line = image.scanLine(y);
      for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
        line[i] = static_cast<uchar>(byte(random));
    }
    QuantizedGifFrame expected;
    ASSERT_TRUE(QuantizeGifFrame(image, expected));
    QString error;
    const QByteArray bytes = Encode({{image, 3}}, &error);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
    const ReferenceGif read = ReadReferenceGif(bytes);
    ASSERT_TRUE(read.error.isEmpty()) << qPrintable(read.error);
    ExpectFrameMatches(read.frames.at(0), expected);
  }
}

}  // namespace
