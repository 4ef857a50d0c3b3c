/*
 * Checks the picture helpers with images and files made on the spot: the file type told from the
 * first bytes, large pictures written again as smaller copies, and bitmaps saved, greyed,
 * stretched and decoded. Noise pictures compress badly, which lets the tests reach the size limits
 * with small images. CompressPictureFile takes the path by reference and either points it at the
 * copy or leaves it, so tests keep the source path and compare. Sources and copies lie in separate
 * temporary folders, so the copies can be listed by themselves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include "PictureHelpers.h"
#include "TestSupport.h"

namespace {

QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed gives the same pixels in each run, so the encoded sizes the tests rely on do
  // not vary by chance.
  QRandomGenerator random(42);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    // Random red, green and blue in the low 24 bits, with the top byte set to 0xFF as this format
    // expects.
    for (int x = 0; x < width; ++x)
      line[x] = 0xFF000000u | random.bounded(0x1000000u);
  }
  return image;
}

// A quality of -1 leaves the choice to Qt's default for the format.
QByteArray Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// A JPEG (a 200 x 200 noise picture at full quality) padded after its end to exactly size.
QByteArray JpegOfSize(qsizetype size) {
  QByteArray jpeg = Encode(Noise(200, 200), "JPEG", 100);
  // Padding can add bytes but not remove them, so the picture itself has to be smaller than the
  // wanted size.
  EXPECT_LT(jpeg.size(), size);
  // Decoders stop at the JPEG's end marker, so the zeros change the file's size but not the
  // picture.
  jpeg.append(QByteArray(size - jpeg.size(), '\0'));
  return jpeg;
}

// ---- types -------------------------------------------------------------------------------

TEST(PictureHelpersTest, FileTypeFromTheFirstBytes) {
  QTemporaryDir dir;
  // "png" is also the answer for whatever is not recognised: a bitmap, a GIF signature cut short,
  // and the missing file below.
  struct Case {
    QByteArray head;
    const char* type;
  } cases[] = {
      {QByteArray("GIF89a") + QByteArray(44, '\0'), "gif"},  // a 50-byte GIF
      {QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(200, '\0'), "jpg"},
      {QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(200, '\0'), "jpg"},
      {QByteArray("\x89PNG\r\n\x1A\n", 8), "png"},
      {QByteArray("BM") + QByteArray(200, '\0'), "png"},
      {QByteArray("GIF"), "png"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The names are plain numbers without an ending, so the type can come from the content alone.
    const QString path = dir.filePath(QString::number(index++));
    ASSERT_TRUE(WriteFileBytes(path, c.head));
    EXPECT_EQ(GetImageFileType(path), QString::fromLatin1(c.type)) << index;
  }
  EXPECT_EQ(GetImageFileType(dir.filePath(QStringLiteral("missing"))), QStringLiteral("png"));
}

// ---- re-encoding -------------------------------------------------------------------------

class CompressPictureTest : public ::testing::Test {
 protected:
  QString Source(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  QStringList Copies() const {
    // Sorted by name, so the lists can be compared whatever order the file system gives.
    return QDir(m_data.file(QStringLiteral("screenpicture"))).entryList(QDir::Files, QDir::Name);
  }
  QTemporaryDir m_dir;
  ScopedDataFolder m_data;
};

TEST_F(CompressPictureTest, SizeBoundaries) {
  struct Case {
    qsizetype size;
    // Files strictly between 204800 bytes (200 KiB) and 5242880 bytes (5 MiB) are written again; a
    // file exactly on either limit is left alone.
    bool reencoded;
  } cases[] = {{204800, false}, {204801, true}, {5242879, true}, {5242880, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const QString source = Source(QStringLiteral("photo.jpg"), JpegOfSize(c.size));
    // A copy of the path, because the call may change it and the source is needed for comparison.
    QString path = source;
    CompressPictureFile(path);
    if (!c.reencoded) {
      EXPECT_EQ(path, source);
      continue;
    }
    ASSERT_NE(path, source);
    EXPECT_EQ(QFileInfo(path).absolutePath(), m_data.file(QStringLiteral("screenpicture")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".jpg")));
    EXPECT_LT(QFileInfo(path).size(), c.size);
    EXPECT_TRUE(ReadFileBytes(path).startsWith("\xFF\xD8\xFF"));
  }
  // The four cases share one source name and two of them were written again, so the second copy
  // got a number.
  EXPECT_EQ(Copies(), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo_1.jpg")}));
}

TEST_F(CompressPictureTest, RepeatedNamesGetNumberedCopies) {
  const QString source = Source(QStringLiteral("shot.jpeg"), JpegOfSize(300 * 1024));
  for (int i = 0; i < 3; ++i) {
    // Starts from the source again in each round; otherwise the second round would work on the
    // first copy.
    QString path = source;
    CompressPictureFile(path);
  }
  EXPECT_EQ(Copies(), (QStringList{QStringLiteral("shot.jpeg"), QStringLiteral("shot_1.jpeg"),
                                   QStringLiteral("shot_2.jpeg")}));
}

TEST_F(CompressPictureTest, BitmapBecomesPngNamedAsPng) {
  QImage flat(600, 600, QImage::Format_RGB32);
  flat.fill(qRgb(10, 120, 200));
  const QString source = m_dir.filePath(QStringLiteral("scan.bmp"));
  ASSERT_TRUE(SaveBitmapToFile(flat, source));
  // 600 rows of 1800 bytes and 54 bytes of headers make 1,080,054 bytes, well inside the range
  // that is written again.
  ASSERT_GT(QFileInfo(source).size(), 1000000);
  QString path = source;
  CompressPictureFile(path);
  EXPECT_EQ(path, m_data.file(QStringLiteral("screenpicture/scan.png")));
  EXPECT_TRUE(ReadFileBytes(path).startsWith("\x89PNG"));
  // PNG loses nothing, so the colour must match exactly, which a JPEG copy could not promise.
  EXPECT_EQ(LoadImageFile(path).pixel(5, 5), qRgb(10, 120, 200));
}

TEST_F(CompressPictureTest, LargerCopyIsDroppedAndOthersAreLeftAlone) {
  // A noisy picture at low quality grows when written again at the usual quality.
  QByteArray rough = Encode(Noise(1500, 1500), "JPEG", 10);
  // Both limits are checked, so that the size cannot be the reason why the file is left alone.
  ASSERT_GT(rough.size(), 204800);
  ASSERT_LT(rough.size(), 5242879);
  const QString roughPath = Source(QStringLiteral("rough.jpg"), rough);
  QString path = roughPath;
  CompressPictureFile(path);
  EXPECT_EQ(path, roughPath);

  QByteArray png = Encode(Noise(300, 300), "PNG");
  // 300 x 300 noise pixels of three bytes are 270000 bytes that hardly compress, so this PNG is
  // above the lower limit.
  ASSERT_GT(png.size(), 204800);
  const QString pngPath = Source(QStringLiteral("noise.png"), png);
  path = pngPath;
  CompressPictureFile(path);
  EXPECT_EQ(path, pngPath);

  // The same bytes are written again when named ".jpeg", so here it is the file's ending that
  // keeps them as they are.
  const QString icoPath = Source(QStringLiteral("big.ico"), JpegOfSize(300 * 1024));
  path = icoPath;
  CompressPictureFile(path);
  EXPECT_EQ(path, icoPath);

  // Ending and size would both fit, but the bytes are no picture, so there is nothing to write
  // again.
  const QString junkPath = Source(QStringLiteral("junk.jpg"), QByteArray(300 * 1024, 'j'));
  path = junkPath;
  CompressPictureFile(path);
  EXPECT_EQ(path, junkPath);
  // None of the four may leave a file behind, not even the copy that came out larger.
  EXPECT_TRUE(Copies().isEmpty());
}

// ---- bitmaps -----------------------------------------------------------------------------

TEST(PictureHelpersTest, BmpFileIs24BitBottomUp) {
  QImage image(5, 3, QImage::Format_ARGB32);
  image.fill(qRgb(0, 0, 255));
  image.setPixel(0, 0, qRgb(255, 0, 0));  // top-left red
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("b.bmp"));
  ASSERT_TRUE(SaveBitmapToFile(image, path));
  const QByteArray bmp = ReadFileBytes(path);
  const int rowBytes = 16;  // 15 raised to a multiple of 4
  // The headers take 14 + 40 = 54 bytes and the three rows 48, 102 in all.
  ASSERT_EQ(bmp.size(), 54 + 3 * rowBytes);
  // Header fields by offset: file size at 2, height at 22, bits per pixel at 28. A positive height
  // means that the rows are stored from the bottom up.
  EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 2), static_cast<quint32>(bmp.size()));
  EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
  EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 3);
  // The top row is stored last, blue-green-red.
  const QByteArray topLeft = bmp.mid(54 + 2 * rowBytes, 3);
  EXPECT_EQ(topLeft, QByteArray("\x00\x00\xFF", 3));
  EXPECT_EQ(LoadImageFile(path).pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_FALSE(SaveBitmapToFile(QImage(), path));
}

TEST(PictureHelpersTest, GreyStretchIconAndMemory) {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(qRgb(200, 100, 50));
  const QImage grey = MakeBitmapGray(image);
  // Red counts 3 tenths, green 6 and blue 1.
  EXPECT_EQ(grey.pixel(1, 1), qRgb(125, 125, 125));  // (600 + 600 + 50) / 10
  EXPECT_TRUE(MakeBitmapGray(QImage()).isNull());

  // The square becomes 16 x 8: the size asked for is used as it is, without keeping the
  // proportions.
  EXPECT_EQ(StretchBitmap(image, 16, 8).size(), QSize(16, 8));
  EXPECT_TRUE(StretchBitmap(QImage(), 16, 8).isNull());
  EXPECT_FALSE(BitmapToIcon(image, 16, 16, 1).isNull());
  EXPECT_TRUE(BitmapToIcon(QImage(), 16, 16, 0).isNull());

  const QByteArray png = Encode(image, "PNG");
  EXPECT_EQ(ImageFromMemory(static_cast<std::uint32_t>(png.size()), png.constData()).pixel(0, 0),
            qRgb(200, 100, 50));
  // Bytes that are no picture give a null image.
  EXPECT_TRUE(ImageFromMemory(5, "junk!").isNull());

  QTemporaryDir dir;
  EXPECT_TRUE(SaveBitmapAsPng(image, dir.filePath(QStringLiteral("a.png"))));
  EXPECT_TRUE(ReadFileBytes(dir.filePath(QStringLiteral("a.png"))).startsWith("\x89PNG"));
  EXPECT_FALSE(SaveBitmapAsPng(QImage(), dir.filePath(QStringLiteral("b.png"))));
}

}  // namespace
