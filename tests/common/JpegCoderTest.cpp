/*
 * Checks a JPEG coder that loads its library at run time and converts between JPEG data and
 * bottom-up BGR bitmaps with padded rows. Qt's own reader and writer serve as the second opinion,
 * so a mistake made alike in both directions of the coder still shows. Other tests give it damaged
 * data, short buffers, missing arguments and unusable libraries, where each call has to return
 * false.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdlib>
#include <vector>

#include "JpegCoder.h"

namespace {

// A JPEG made by Qt's own writer.
QByteArray QtJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  return bytes;
}

// The number of components in the frame header (SOF0/SOF2) of a JPEG.
int FrameComponents(const QByteArray& jpeg) {
  // Starts behind the two bytes of the start marker and looks at each position for FF C0 or FF C2.
  // Counted from the FF, the marker takes 2 bytes, the length 2, the precision 1, height and width
  // 2 each, so the component count is at offset 9. The loop bound keeps that read inside the data;
  // -1 means no header was found.
  for (int i = 2; i + 9 < jpeg.size(); ++i) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2))
      return static_cast<unsigned char>(jpeg[i + 9]);
  }
  return -1;
}

class JpegCoderTest : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, so no test runs without the library.
  void SetUp() override { ASSERT_TRUE(m_coder.Load()); }
  JpegCoder m_coder;
};

TEST_F(JpegCoderTest, RoundTripKeepsSizeOrderAndColours) {
  constexpr int kSide = 10;
  const std::size_t row = JpegCoder::RowBytes(kSide);
  ASSERT_EQ(row, 32u);  // 30 raised to a multiple of 4
  // The last rows in memory (the top of the picture, the first JPEG lines) red, the rest
  // blue; in BGR order.
  std::vector<unsigned char> bitmap(row * kSide, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Rows are 32 bytes apart and pixels 3, so x = 1, y = 1 starts at byte 35. Memory rows 6 to
      // 9 get their third byte set, which is red, and rows 0 to 5 their first, which is blue.
      unsigned char* pixel = bitmap.data() + y * row + 3 * x;
      pixel[y >= 6 ? 2 : 0] = 255;
    }
  }
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  // Compress allocates the output and stores its address in jpeg; the caller has to release it
  // with free.
  ASSERT_TRUE(m_coder.Compress(&jpeg, &jpegSize, bitmap.data(), kSide, kSide, 95));
  ASSERT_NE(jpeg, nullptr);
  const QByteArray bytes(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(jpegSize));

  // An independent reader sees the red line at the top.
  const QImage image = QImage::fromData(bytes, "JPEG");
  ASSERT_EQ(image.size(), QSize(kSide, kSide));
  EXPECT_GT(qRed(image.pixel(5, 0)), 200);
  EXPECT_GT(qBlue(image.pixel(5, 8)), 200);

  std::vector<unsigned char> decoded(row * kSide, 0);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(m_coder.Decompress(jpeg, decoded.data(), jpegSize, decoded.size(), &width, &height));
  // Only freed now because Decompress read from it; bytes holds its own copy.
  std::free(jpeg);
  EXPECT_EQ(width, kSide);
  EXPECT_EQ(height, kSide);
  // Colours are compared away from the red-blue edge, which chroma subsampling blurs.
  for (const int y : {0, 1, 8, 9}) {
    // Stops after 30 bytes, so the two padding bytes of a row aren't compared. The tolerance of 40
    // allows for lossy coding.
    for (std::size_t i = y * row; i < y * row + kSide * 3; ++i)
      EXPECT_NEAR(decoded[i], bitmap[i], 40) << "byte " << i;
  }
}

TEST_F(JpegCoderTest, GreyScaleJpegDecodesToThreeEqualChannels) {
  QImage grey(16, 8, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x)
      grey.scanLine(y)[x] = static_cast<uchar>(x * 16);
  const QByteArray jpeg = QtJpeg(grey);
  // Makes sure that Qt really wrote a single component; with three the test would pass without
  // trying the grey conversion.
  ASSERT_EQ(FrameComponents(jpeg), 1);

  const std::size_t row = JpegCoder::RowBytes(16);
  // RowBytes(16) is 48, so the picture needs 384 bytes. Only those are announced to Decompress,
  // and the extra byte must keep its value.
  std::vector<unsigned char> bitmap(row * 8 + 1, 0xAB);  // one guard byte
  ASSERT_TRUE(m_coder.Decompress(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                 bitmap.data(), static_cast<unsigned long>(jpeg.size()), row * 8));
  EXPECT_EQ(bitmap.back(), 0xAB);
  for (int x = 0; x < 16; ++x) {
    // The grey value depends on x alone, so any row will do and the bottom-up order doesn't
    // matter.
    const unsigned char* pixel = bitmap.data() + 3 * row + 3 * x;
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);
    EXPECT_NEAR(pixel[0], x * 16, 12) << x;
  }
}

TEST_F(JpegCoderTest, CorruptDataFailsWithoutEndingTheProcess) {
  std::vector<unsigned char> bitmap(JpegCoder::RowBytes(64) * 64);
  const QByteArray good = QtJpeg(QImage(64, 64, QImage::Format_RGB32));
  QByteArray broken = good;
  // A frame header that claims 0 lines.
  for (int i = 2; i + 9 < broken.size(); ++i) {
    if (static_cast<unsigned char>(broken[i]) == 0xFF &&
        static_cast<unsigned char>(broken[i + 1]) == 0xC0) {
      // Offsets 5 and 6 from the FF hold the height, high byte first.
      broken[i + 5] = 0;
      broken[i + 6] = 0;
      break;
    }
  }
  // The cases are a JPEG start followed by text, no JPEG at all, a good file cut after 20 bytes,
  // and the header changed above.
  const QByteArray cases[] = {
      QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg at all"),
      QByteArray("plain text"),
      good.left(20),
      broken,
  };
  for (const QByteArray& bytes : cases) {
    EXPECT_FALSE(m_coder.Decompress(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    bitmap.data(), static_cast<unsigned long>(bytes.size()),
                                    bitmap.size()));
  }
  // A valid pointer with length 0, so it is the length and not a null check that has to refuse the
  // call.
  const unsigned char empty = 0;
  EXPECT_FALSE(m_coder.Decompress(&empty, bitmap.data(), 0, bitmap.size()));
  // The coder still works afterwards.
  EXPECT_TRUE(m_coder.Decompress(reinterpret_cast<const unsigned char*>(good.constData()),
                                 bitmap.data(), static_cast<unsigned long>(good.size()),
                                 bitmap.size()));
}

TEST_F(JpegCoderTest, PictureLargerThanTheBufferIsRefused) {
  const QByteArray jpeg = QtJpeg(QImage(100, 80, QImage::Format_RGB32));
  // 300 bytes a row times 80 rows is 24000, and the buffer is one byte short of it. The refusal
  // has to come before the first write, so every byte is checked.
  const std::size_t needed = JpegCoder::RowBytes(100) * 80;
  std::vector<unsigned char> bitmap(needed - 1, 0xAB);
  EXPECT_FALSE(m_coder.Decompress(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                  bitmap.data(), static_cast<unsigned long>(jpeg.size()),
                                  bitmap.size()));
  for (unsigned char byte : bitmap)
    ASSERT_EQ(byte, 0xAB);
}

TEST_F(JpegCoderTest, MissingPointersAndSizesFail) {
  unsigned char pixel[4] = {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Each call has one bad argument and is otherwise complete, so no check can hide behind another.
  EXPECT_FALSE(m_coder.Compress(nullptr, &size, pixel, 1, 1, 50));
  EXPECT_FALSE(m_coder.Compress(&jpeg, nullptr, pixel, 1, 1, 50));
  EXPECT_FALSE(m_coder.Compress(&jpeg, &size, nullptr, 1, 1, 50));
  EXPECT_FALSE(m_coder.Compress(&jpeg, &size, pixel, 0, 1, 50));
  EXPECT_FALSE(m_coder.Decompress(nullptr, pixel, 4, sizeof pixel));
  // The failed calls left the pointer null, so there is nothing to free.
  EXPECT_EQ(jpeg, nullptr);
}

TEST(JpegCoderLoadTest, LibraryWithoutTheEntryPointsStaysUnloaded) {
  JpegCoder coder;
  // This library can be opened but lacks the JPEG functions, so opening alone must not count as
  // loaded. The next name can't be opened at all.
  EXPECT_FALSE(coder.Load("libz.so.1"));
  EXPECT_FALSE(coder.IsLoaded());
  EXPECT_FALSE(coder.Load("libno-such-library.so.62"));
  unsigned char pixel[4] = {};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Without a library, coding calls have to return false rather than call functions that were
  // never found.
  EXPECT_FALSE(coder.Compress(&jpeg, &size, pixel, 1, 1, 50));
  EXPECT_FALSE(coder.Decompress(pixel, pixel, 4, sizeof pixel));
  // Loading again after a failure works, and Unload turns coding off.
  EXPECT_TRUE(coder.Load());
  coder.Unload();
  EXPECT_FALSE(coder.Compress(&jpeg, &size, pixel, 1, 1, 50));
}

}  // namespace
