/*
 * Checks two ways of writing data: a text file class that handles UTF-16 and 8-bit text, and a
 * memory stream that puts a count before texts and byte blocks. The file tests write through one
 * object, let it go out of scope, then inspect the raw bytes or read the lines back through a new
 * object. The stream tests compare exact bytes and capacities, and the last one covers the helpers
 * that work on a C file handle.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "StdioFileEx.h"
#include "WriteStream.h"

namespace {

class StdioFileExTest : public ::testing::Test {
 protected:
  QString Path() const { return m_dir.filePath(QStringLiteral("text.txt")); }
  // Returns an empty array when the file cannot be opened, so a missing file looks like an empty
  // one to the caller.
  QByteArray Bytes() const {
    QFile file(Path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void WriteBytes(const QByteArray& bytes) const {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // Opens with the plain text flag even for UTF-16 files, so the byte order mark alone decides how
  // the content is decoded. The loop relies on ReadString returning true for an empty line and
  // false only at the end.
  QStringList ReadAll() const {
    CStdioFileEx file;
    EXPECT_TRUE(file.Open(Path(), CStdioFileEx::modeRead | CStdioFileEx::typeText));
    QStringList lines;
    QString line;
    while (file.ReadString(line))
      lines << line;
    return lines;
  }
  QTemporaryDir m_dir;
};

TEST_F(StdioFileExTest, WritesUtf16WithOneByteOrderMark) {
  {
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(Path(), CStdioFileEx::modeWriteUnicode | CStdioFileEx::modeCreate |
                                      CStdioFileEx::modeWrite));
    EXPECT_TRUE(file.IsUnicodeText());
    EXPECT_TRUE(file.WriteString(QStringLiteral("a\r\n")));
    // The byte overload is widened too: b, carriage return and line feed become six bytes, like
    // the text written before.
    EXPECT_TRUE(file.WriteString(QByteArray("b\r\n")));
  }
  // Two bytes of mark plus six characters of two bytes make 14. The literal is split after FE
  // because the following a would be read as another hex digit.
  EXPECT_EQ(Bytes(), QByteArray("\xFF\xFE"
                                "a\0\r\0\n\0b\0\r\0\n\0",
                                14));
  EXPECT_TRUE(CStdioFileEx::IsFileUnicode(Path()));
  EXPECT_EQ(ReadAll(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

  // Appending to the file adds no second mark.
  {
    CStdioFileEx file;
    // Without modeCreate the existing 14 bytes stay and the new character goes after them, giving
    // 16. U+4E2D is stored low byte first, as 2D 4E.
    ASSERT_TRUE(file.Open(Path(), CStdioFileEx::modeWriteUnicode | CStdioFileEx::modeWrite));
    EXPECT_TRUE(file.WriteString(QStringLiteral("中")));
  }
  EXPECT_EQ(Bytes().size(), 16);
  EXPECT_EQ(Bytes().right(2), QByteArray("\x2D\x4E"));
}

// One round trip: the text written in a single call, the encoding to write it in, and the lines
// expected back. The name becomes the test's suffix, so it must be unique and made of letters and
// digits.
struct LinesCase {
  const char* name;
  bool unicode;
  QString written;
  QStringList read;
};

class StdioFileExLinesTest : public StdioFileExTest,
                             public ::testing::WithParamInterface<LinesCase> {};

// Empty lines are lines: a read loop sees everything up to the end of the file.
TEST_P(StdioFileExLinesTest, ReadsEveryLine) {
  const LinesCase& lines = GetParam();
  {
    CStdioFileEx file;
    const UINT flags = CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                       (lines.unicode ? CStdioFileEx::modeWriteUnicode : CStdioFileEx::typeText);
    ASSERT_TRUE(file.Open(Path(), flags));
    ASSERT_TRUE(file.WriteString(lines.written));
  }
  EXPECT_EQ(ReadAll(), lines.read);
}

// Gives lines of 128 and 256 characters, which must come back whole and not in pieces.
const QString kLong128 = QString(128, u'x');

// A carriage return and line feed pair is removed from the line, while a lone line feed ends the
// line but stays in its text. A last line without a line end still counts, and an empty text
// yields no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Files, StdioFileExLinesTest,
    ::testing::Values(LinesCase{"Utf16EmptyLines",
                                true,
                                QStringLiteral("a\r\n\r\n\r\nb\r\n"),
                                {QStringLiteral("a"), QString(), QString(), QStringLiteral("b")}},
                      LinesCase{"Utf8EmptyLines",
                                false,
                                QStringLiteral("中\r\n\r\nb"),
                                {QStringLiteral("中"), QString(), QStringLiteral("b")}},
                      LinesCase{"Utf16LongLine",
                                true,
                                kLong128 + QStringLiteral("\r\n") + kLong128 + kLong128,
                                {kLong128, kLong128 + kLong128}},
                      LinesCase{"Utf16LineFeedOnly",
                                true,
                                QStringLiteral("a\nb"),
                                {QStringLiteral("a\n"), QStringLiteral("b")}},
                      LinesCase{"Utf16Empty", true, QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file, half a mark and unmarked text all count as not Unicode; the unmarked text is
// still readable as 8-bit text.
TEST_F(StdioFileExTest, UnicodeTestNeedsTheMark) {
  EXPECT_FALSE(CStdioFileEx::IsFileUnicode(m_dir.filePath(QStringLiteral("missing"))));
  WriteBytes(QByteArray("\xFF"));
  EXPECT_FALSE(CStdioFileEx::IsFileUnicode(Path()));
  WriteBytes(QByteArray("ab\r\n"));
  EXPECT_FALSE(CStdioFileEx::IsFileUnicode(Path()));
  EXPECT_EQ(ReadAll(), QStringList{QStringLiteral("ab")});
}

TEST(WriteStreamTest, WritesBigEndianNumbersAndCountedTexts) {
  CWriteStream stream(51200);
  stream.WriteU32(0x01020304);
  stream.WriteString(QStringLiteral("abc"));
  stream.WriteBytes(2, "\xAA\xBB");
  // A null pointer writes the count 5 with no bytes after it. The total is 4 + 7 + 6 + 4 = 21
  // bytes.
  stream.WriteBytes(5, nullptr);
  EXPECT_EQ(QByteArray(stream.Data(), static_cast<qsizetype>(stream.Size())),
            QByteArray("\x01\x02\x03\x04\0\0\0\x03"
                       "abc\0\0\0\x02\xAA\xBB\0\0\0\x05",
                       21));
}

TEST(WriteStreamTest, GrowsByDoublingAndKeepsItsBytes) {
  CWriteStream stream(51200);
  // With its four-byte count the filler takes 51198 of 51200 bytes, so the next four-byte number
  // does not fit and forces the buffer to double.
  const QByteArray filler(51194, 'f');
  stream.WriteBytes(static_cast<std::uint32_t>(filler.size()), filler.constData());
  ASSERT_EQ(stream.Size(), 51198u);
  stream.WriteU32(0xDEADBEEF);
  EXPECT_EQ(stream.Capacity(), 102400u);
  EXPECT_EQ(stream.Size(), 51202u);
  EXPECT_EQ(QByteArray(stream.Data() + 4, 51194), filler);
  EXPECT_EQ(QByteArray(stream.Data() + 51198, 4), QByteArray("\xDE\xAD\xBE\xEF"));

  const QByteArray block(200000, 'b');
  stream.WriteBytes(static_cast<std::uint32_t>(block.size()), block.constData());
  // 51202 + 4 + 200000 = 251206 bytes exceed 204800 as well, so one write doubles the capacity
  // twice, from 102400 to 409600.
  EXPECT_EQ(stream.Capacity(), 409600u);
  EXPECT_EQ(QByteArray(stream.Data() + 51206, 200000), block);
}

TEST(WriteStreamTest, FileHelpersWriteCountedTextAndReadTheRest) {
  // In the test's own folder: tmpfile() would write in /tmp, whatever TMPDIR says.
  const QTemporaryDir dir;
  std::FILE* file =
      std::fopen(QFile::encodeName(dir.filePath(QStringLiteral("counted"))).constData(), "w+b");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteUtf8String(QStringLiteral("中a"), file));
  // Switching from writing to reading on one C stream needs a reposition in between. Offset 2
  // lands inside the four-byte count, which shows that ReadWholeFile starts at the current
  // position: two count bytes and four text bytes remain.
  std::fseek(file, 2, SEEK_SET);
  QByteArray rest;
  EXPECT_EQ(ReadWholeFile(file, rest), 6);
  EXPECT_EQ(rest, QByteArray("\0\x04\xE4\xB8\xAD"
                             "a",
                             6));
  EXPECT_EQ(ReadWholeFile(file, rest), 0);
  std::fclose(file);
}

}  // namespace
