// The GIF block walker on hand-made files: block kinds and lengths, frame counting and
// cutting, and walks that break inside a block.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include <string>

#include "GifBlocks.h"
#include "GifFixture.h"

namespace {

GifBytes Bytes(const QByteArray& bytes) {
  return GifBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size()));
}

const std::vector<QColor> kColours = {Qt::white, Qt::red, Qt::green, Qt::blue};

// Three frames with delays 0, 3 and 50 and disposals 1, 2, 3; a comment inside the second.
GifFixture ThreeFrames() {
  return MakeGif(QSize(8, 6), kColours,
                 {{QRect(0, 0, 8, 6), 1, 0, 1},
                  {QRect(2, 1, 4, 3), 2, 3, 2, true},
                  {QRect(1, 2, 5, 4), 3, 50, 3}});
}

}  // namespace

TEST(GifBlocks, KindsAndLengths) {
  struct Case {
    std::string bytes;
    GifBlockKind kind;
    std::int64_t length;
  };
  const std::string descriptor("\x2C\0\0\0\0\x01\0\x01\0", 9);
  const Case cases[] = {
      {std::string("\x21\xF9\x04\0\0\0\0\0", 8), GifBlockKind::Control, 8},
      {std::string("\x21\xF9\x04\0", 4), GifBlockKind::Control, -1},  // cut short
      {std::string("\x21\xFE\x02hi\0", 6), GifBlockKind::Comment, 6},
      {std::string("\x21\xFE\x05hi", 5), GifBlockKind::Comment, -1},  // sub-block past the end
      {std::string("\x21\xFE\x02hi", 5), GifBlockKind::Comment, -1},  // no terminator
      {std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19), GifBlockKind::Application, 19},
      {std::string("\x21\xFF\x0BNETSCAPE", 11), GifBlockKind::Application, -1},
      {std::string("\x21\x01\x0C", 3) + std::string(12, 'p') + std::string("\0", 1),
       GifBlockKind::PlainText, 16},
      {descriptor + std::string("\0\x02\x01x\0", 5), GifBlockKind::Image, 14},
      // a local colour table of 4 entries lies between the descriptor and the data
      {descriptor + std::string("\x81", 1) + std::string(12, 'c') + std::string("\x02\0", 2),
       GifBlockKind::Image, 24},
      {descriptor + std::string("\x81", 1) + std::string(11, 'c'), GifBlockKind::Image, -1},
      {std::string("\x2C\x01\x02\x03", 4), GifBlockKind::Image, -1},
      {std::string("\x3B", 1), GifBlockKind::Trailer, 1},
      {std::string("\x21", 1), GifBlockKind::Foreign, -1},
      {std::string("\x21\x55\x01x\0", 5), GifBlockKind::Foreign, -1},
      {std::string("\0", 1), GifBlockKind::Foreign, -1},
      {std::string(), GifBlockKind::Foreign, -1},
  };
  for (const Case& c : cases) {
    // The block sits behind three bytes that are not part of it.
    const QByteArray bytes = QByteArray("xyz") + QByteArray::fromStdString(c.bytes);
    EXPECT_EQ(GetGifBlockKind(Bytes(bytes), 3), c.kind) << QByteArray(bytes).toHex().data();
    EXPECT_EQ(GetGifBlockLength(Bytes(bytes), 3), c.length) << QByteArray(bytes).toHex().data();
  }
}

TEST(GifBlocks, ScreenAndFrames) {
  const GifFixture gif = ThreeFrames();
  GifScreen screen;
  ASSERT_TRUE(ReadGifScreen(Bytes(gif.bytes), screen));
  EXPECT_EQ(screen.width, 8);
  EXPECT_EQ(screen.height, 6);
  EXPECT_EQ(screen.colourTableBytes, 12);
  EXPECT_TRUE(IsGifData(Bytes(gif.bytes)));
  EXPECT_FALSE(IsGifData(Bytes(QByteArray("\x89PNG"))));
  EXPECT_FALSE(ReadGifScreen(Bytes(gif.bytes.left(12)), screen));

  EXPECT_EQ(CountGifFrames(Bytes(gif.bytes)), 3);
  const std::vector<GifFrameCut> frames = CutGifFrames(Bytes(gif.bytes));
  ASSERT_EQ(frames.size(), 3u);
  const int delays[] = {0, 3, 50};
  const int disposals[] = {1, 2, 3};
  const QRect rects[] = {QRect(0, 0, 8, 6), QRect(2, 1, 4, 3), QRect(1, 2, 5, 4)};
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) {
    const GifFrameCut& f = frames[static_cast<std::size_t>(i)];
    EXPECT_EQ(f.delay, delays[i]);
    EXPECT_EQ(f.disposal, disposals[i]);
    EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), rects[i]);
    // Header and colour table, the frame's blocks (the comment too), a trailer.
    const int end = i < 2 ? gif.frameStarts[static_cast<std::size_t>(i) + 1]
                          : static_cast<int>(gif.bytes.size()) - 1;
    const int start = gif.frameStarts[static_cast<std::size_t>(i)];
    EXPECT_EQ(f.gif, gif.bytes.left(13 + 12) + gif.bytes.mid(start, end - start) + '\x3B');
    // Each cut frame is a GIF of its own that shows the frame in place.
    const QImage image = QImage::fromData(f.gif, "GIF");
    ASSERT_FALSE(image.isNull()) << i;
    EXPECT_EQ(image.pixelColor(rects[i].center()), colours[i]) << i;
  }
}

TEST(GifBlocks, FramesWithoutControlExtensionAndForeignBlocks) {
  // The loop extension before the first frame is not part of it.
  const GifFixture still = MakeGif(QSize(4, 4), kColours, {{QRect(0, 0, 4, 4), 2}});
  EXPECT_EQ(CountGifFrames(Bytes(still.bytes)), 1);
  const std::vector<GifFrameCut> frames = CutGifFrames(Bytes(still.bytes));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].delay, -1);
  EXPECT_EQ(frames[0].disposal, 0);
  EXPECT_EQ(frames[0].gif.mid(25, 1), QByteArray("\x2C"));

  // A foreign block in place of the third frame ends the walk after two.
  GifFixture gif = ThreeFrames();
  gif.bytes[gif.frameStarts[2]] = '\x99';
  EXPECT_EQ(CountGifFrames(Bytes(gif.bytes)), 2);
  EXPECT_EQ(CutGifFrames(Bytes(gif.bytes)).size(), 2u);

  // A colour table longer than the file leaves no frame.
  QByteArray header = ThreeFrames().bytes.left(13);
  header[10] = char(0x87);
  EXPECT_EQ(CountGifFrames(Bytes(header + QByteArray(100, '\0'))), 0);
  EXPECT_TRUE(CutGifFrames(Bytes(header + QByteArray(100, '\0'))).empty());
}

// Cut anywhere, a file keeps exactly the frames that lie wholly before the cut.
TEST(GifBlocks, BrokenFileKeepsTheFramesBeforeTheBreak) {
  const GifFixture gif = ThreeFrames();
  const std::vector<int> ends = {gif.frameStarts[1], gif.frameStarts[2],
                                 static_cast<int>(gif.bytes.size()) - 1};
  for (int length = 0; length <= gif.bytes.size(); ++length) {
    // A copy of exactly that length, so that the sanitizer sees any read past its end.
    const std::vector<std::uint8_t> cut(gif.bytes.begin(), gif.bytes.begin() + length);
    const auto whole = static_cast<int>(
        std::count_if(ends.begin(), ends.end(), [&](int end) { return end <= length; }));
    EXPECT_EQ(CountGifFrames(cut), whole) << length;
    const std::vector<GifFrameCut> frames = CutGifFrames(cut);
    EXPECT_EQ(static_cast<int>(frames.size()), whole) << length;
  }
}

TEST(GifBlocks, FrameDelays) {
  const std::pair<int, int> cases[] = {{-1, 100}, {0, 100},  {3, 100},       {4, 100},
                                       {5, 50},   {50, 500}, {65535, 655350}};
  for (const auto& [delay, ms] : cases)
    EXPECT_EQ(GifFrameDelayMs(delay), ms) << delay;
}
