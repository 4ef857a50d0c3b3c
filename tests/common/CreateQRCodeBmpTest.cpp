/*
 * Writes QR codes as BMP files in a temporary folder and checks them in two ways: byte by byte
 * against the expected layout, and by having the external program zbarimg read the text back.
 * CreateQRCodeBmp returns 0 on success and -1 on failure, and the failure test also makes sure
 * that a refused text leaves no file.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include "CreateQRCodeBmp.h"
#include "TestSupport.h"

namespace {

std::uint32_t U32(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

// What zbarimg reads from the picture.
QString Scan(const QString& path) {
  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  // The marker never equals an encoded text, so without the scanner the test fails and shows this
  // reason instead of passing unnoticed.
  if (zbarimg.isEmpty()) return QStringLiteral("<zbarimg is not installed>");
  QProcess process;
  process.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
  process.waitForFinished(20000);
  // Trimming drops the line end that zbarimg prints after the text.
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(CreateQRCodeBmpTest, SmallSymbolLayoutWithQuietZone) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("qr.bmp"));
  ASSERT_EQ(CreateQRCodeBmp("hello", QFile::encodeName(path).constData()), 0);
  const QByteArray bmp = ReadFileBytes(path);
  // Version 1: 21 modules and four light modules on each side, 8 pixels each.
  const int side = (21 + 8) * 8;
  // The side is 29 * 8 = 232 pixels, so a row takes 696 bytes. That is a multiple of four, so BMP
  // needs no padding at the row ends and the file has 54 + 161472 bytes.
  ASSERT_EQ(bmp.size(), 54 + side * side * 3);
  EXPECT_EQ(bmp.left(2), QByteArray("BM"));
  EXPECT_EQ(U32(bmp, 2), static_cast<std::uint32_t>(bmp.size()));
  EXPECT_EQ(U32(bmp, 10), 54u);
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), static_cast<std::uint32_t>(side));
  // A negative height means that the top row is stored first, which lets the loop below find row y
  // at 54 + y * rowBytes.
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 22)), -side);  // top-down
  EXPECT_EQ(qFromLittleEndian<std::uint16_t>(bmp.constData() + 28), 24);
  // The quiet zone is white: the first 32 rows, and the first 32 pixels of every row.
  const int rowBytes = side * 3;
  for (int y = 0; y < side; ++y) {
    const int whiteBytes = y < 32 || y >= side - 32 ? rowBytes : 32 * 3;
    const QByteArray start = bmp.mid(54 + y * rowBytes, whiteBytes);
    ASSERT_EQ(start.count('\xFF'), whiteBytes) << "row " << y;
  }
  // The top-left finder pattern starts dark right after the quiet zone.
  EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 32 * rowBytes + 32 * 3]), 0);
}

TEST(CreateQRCodeBmpTest, ScannerReadsTheTextBack) {
  QTemporaryDir dir;
  for (const char* text : {"https://login.example/qr?code=7f3a9c21", "二维码登录 0123456789"}) {
    SCOPED_TRACE(text);
    // Both texts use the same path, so the second picture has to replace the first.
    const QString path = dir.filePath(QStringLiteral("scan.bmp"));
    ASSERT_EQ(CreateQRCodeBmp(text, QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(Scan(path), QString::fromUtf8(text));
  }
}

TEST(CreateQRCodeBmpTest, FailuresWriteNoFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("none.bmp"));
  const QByteArray file = QFile::encodeName(path);
  EXPECT_EQ(CreateQRCodeBmp("", file.constData()), -1);
  const QByteArray tooLong(3000, 'x');  // beyond the largest symbol at level M
  EXPECT_EQ(CreateQRCodeBmp(tooLong.constData(), file.constData()), -1);
  EXPECT_FALSE(QFileInfo::exists(path));
  const QByteArray missingFolder =
      QFile::encodeName(dir.filePath(QStringLiteral("no/such/qr.bmp")));
  EXPECT_EQ(CreateQRCodeBmp("hello", missingFolder.constData()), -1);
}

}  // namespace
