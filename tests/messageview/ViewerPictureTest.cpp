// The viewer's picture reads its file only as far as the frame it shows: opening a long
// animation reads neither the later frames nor their bytes, each step reads on to the next
// frame, and after the last the animation starts again from the first; a file over the size
// limit is refused unread.

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>

#include "GifFixture.h"
#include "ViewerPicture.h"

namespace {

// A buffer that remembers how far into its bytes it was read.
class ReadExtent final : public QBuffer {
 public:
  explicit ReadExtent(const QByteArray& bytes) {
    setData(bytes);
    // Unbuffered: what the reader asks for is what is read.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  qint64 Furthest() const { return m_furthest; }

 protected:
  qint64 readData(char* data, qint64 size) override {
    const qint64 start = pos();
    const qint64 read = QBuffer::readData(data, size);
    m_furthest = std::max(m_furthest, start + std::max<qint64>(read, 0));
    return read;
  }

 private:
  qint64 m_furthest = 0;
};

TEST(ViewerPicture, AnAnimationIsReadOnlyAsFarAsTheFrameShown) {
  std::vector<QColor> colours;
  for (int i = 0; i < 16; ++i)
    colours.push_back(QColor::fromHsv(i * 22, 200, 230));
  constexpr int kFrames = 60;
  std::vector<GifFixtureFrame> frames;
  for (int i = 0; i < kFrames; ++i)
    frames.push_back({QRect(i % 7, i % 5, 150, 120), i % 16, 4});
  const GifFixture gif = MakeGif(QSize(160, 130), colours, frames);
  ASSERT_EQ(gif.frameStarts.size(), std::size_t{kFrames});

  auto source = std::make_unique<ReadExtent>(gif.bytes);
  const ReadExtent& extent = *source;
  ViewerPicture picture;
  QString error;
  ASSERT_TRUE(picture.Load(std::move(source), ViewerPictureLimits{}, error)) << qPrintable(error);
  EXPECT_EQ(picture.Size(), QSize(160, 130));
  EXPECT_EQ(picture.FrameCount(), 1);
  EXPECT_TRUE(picture.IsAnimated());
  // The first frame and the reader's look-ahead, nothing of the frames after the next few.
  EXPECT_LT(extent.Furthest(), gif.frameStarts[4]) << "of " << gif.bytes.size() << " bytes";

  for (int step = 1; step < kFrames; ++step) {
    ASSERT_TRUE(picture.NextFrame()) << "step " << step;
    EXPECT_EQ(picture.CurrentFrame(), step);
    if (step + 4 < kFrames) {
      EXPECT_LT(extent.Furthest(), gif.frameStarts[step + 4]) << step;
    }
  }
  EXPECT_EQ(extent.Furthest(), gif.bytes.size());
  ASSERT_TRUE(picture.NextFrame());
  EXPECT_EQ(picture.CurrentFrame(), 0);
  EXPECT_EQ(picture.FrameCount(), kFrames);
}

TEST(ViewerPicture, AFileOverTheLimitIsRefusedBeforeAnythingIsDecoded) {
  const GifFixture gif = MakeGif(QSize(40, 30), {Qt::red, Qt::green}, {{{0, 0, 40, 30}, 1, 5}});
  for (const qsizetype over : {qsizetype{0}, qsizetype{1}}) {
    ViewerPictureLimits limits;
    limits.maxFileBytes = gif.bytes.size() - over;
    ViewerPicture picture;
    QString error;
    EXPECT_EQ(picture.Load(std::make_unique<ReadExtent>(gif.bytes), limits, error), over == 0);
    EXPECT_EQ(error,
              over == 0 ? QString() : QStringLiteral("file of %1 bytes").arg(gif.bytes.size()));
    EXPECT_EQ(picture.IsLoaded(), over == 0);
  }
}

// A GIF whose header declares a side of 0 has no size to check: the reader would take its
// first frame's instead, whatever that is. Refused before anything is decoded; a screen that
// declares both sides still loads within the limits.
TEST(ViewerPicture, AGifThatDeclaresASideOfZeroIsRefused) {
  const auto made = [](QSize screen, QRect frame) {
    return MakeGif(screen, {Qt::red, Qt::green}, {{frame, 1, 5}}).bytes;
  };
  const std::pair<QByteArray, QString> cases[] = {
      {made(QSize(0, 128), QRect(0, 0, 1024, 128)), QStringLiteral("picture of 0 x 128")},
      {made(QSize(300, 0), QRect(0, 0, 300, 1024)), QStringLiteral("picture of 300 x 0")},
      {made(QSize(0, 0), QRect(0, 0, 40, 30)), QStringLiteral("picture of 0 x 0")},
      {made(QSize(40, 30), QRect(0, 0, 40, 30)), QString()},
      // As a fuzz run's mutation made it: a screen of 4 x 0 and a frame far beyond it.
      {QByteArray::fromHex("47494638396104000000810000ffffffff000000ff000000ff2c0000021104"
                           "00029f00020a942851a2448912254a05003b"),
       QStringLiteral("picture of 4 x 0")},
  };  // the file, and the reason it is refused (empty: loaded)
  ViewerPictureLimits limits;
  limits.maxSide = 300;
  limits.maxPixels = 40'000;
  for (const auto& [bytes, expectedError] : cases) {
    SCOPED_TRACE(expectedError.toStdString());
    ViewerPicture picture;
    QString error;
    EXPECT_EQ(picture.Load(std::make_unique<ReadExtent>(bytes), limits, error),
              expectedError.isEmpty());
    EXPECT_EQ(error, expectedError);
    EXPECT_LE(picture.Image().width(), limits.maxSide);
    EXPECT_LE(picture.Image().height(), limits.maxSide);
  }
}

}  // namespace
