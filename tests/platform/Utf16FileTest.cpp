/*
 * Checks that text survives the trip to disk as UTF-16LE and that decoding follows the leading
 * bytes. One test compares raw file bytes after appending and overwriting, then reads the text
 * back. The other hands byte arrays to Decode and checks both the text and the reported encoding.
 * A missing file must make Read fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Utf16File.h"

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Utf16FileTest, WritesAndAppendsUtf16LeWithOneByteOrderMark) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  ASSERT_TRUE(Utf16File::Append(path, "A"));
  ASSERT_TRUE(Utf16File::Append(path, QStringLiteral("中")));
  // The explicit length keeps the zero bytes, where a C string would end.
  EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"
                                        "A\0"
                                        "\x2D\x4E",
                                        6));

  // Write replaces the six earlier bytes; U+1F600 becomes the surrogate pair D83D DE00, each unit
  // low byte first.
  ASSERT_TRUE(Utf16File::Write(path, QStringLiteral("😀\r\n")));
  EXPECT_EQ(ReadBytes(path), QByteArray("\xFF\xFE"
                                        "\x3D\xD8\x00\xDE"
                                        "\r\0\n\0",
                                        10));
  QString text;
  ASSERT_TRUE(Utf16File::Read(path, &text));
  EXPECT_EQ(text, QStringLiteral("😀\r\n"));
}

TEST(Utf16FileTest, DecodesByTheByteOrderMark) {
  // In the second row the fifth byte is half a code unit, so only "a" is decoded.
  struct Case {
    QByteArray bytes;
    QString text;
    Utf16File::Encoding encoding;
  } cases[] = {
      {QByteArray("\xFF\xFE"
                  "a\0b\0",
                  6),
       "ab", Utf16File::Encoding::Utf16LeWithBom},
      {QByteArray("\xFF\xFE"
                  "a\0b",
                  5),
       "a", Utf16File::Encoding::Utf16LeWithBom},
      {"\xEF\xBB\xBF"
       "\xE4\xB8\xAD",
       QStringLiteral("中"), Utf16File::Encoding::Utf8WithBom},
      {"\xE4\xB8\xAD", QStringLiteral("中"), Utf16File::Encoding::Utf8},
      {"", "", Utf16File::Encoding::Utf8},
  };
  for (const Case& c : cases) {
    Utf16File::Encoding encoding{};
    EXPECT_EQ(Utf16File::Decode(c.bytes, &encoding), c.text) << c.bytes.toHex().constData();
    EXPECT_EQ(encoding, c.encoding) << c.bytes.toHex().constData();
  }
  QString text;
  EXPECT_FALSE(Utf16File::Read("/nonexistent/file.txt", &text));
}

}  // namespace
