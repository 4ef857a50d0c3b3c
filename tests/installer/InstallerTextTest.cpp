// The string table, its placeholders and the installer's log.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include "InstallLog.h"
#include "LanguageStrings.h"
#include "TestSupport.h"

namespace {

// Writes each UTF-16 unit low byte first, whatever the host's byte order: 安 is U+5B89 and becomes
// 89 5B.
QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// Reads the units in the host's byte order, so it undoes Utf16 only on a little-endian machine.
// The division drops an odd last byte; a leading mark has to be cut off by the caller.
QString FromUtf16(const QByteArray& bytes) {
  return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

TEST(StringTable, ParsesLinesMarksAndEscapes) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList entries;
  };
  // The case with two backslashes, an n and a feed pins the order of the escapes. The second
  // backslash and the n turn into a line feed first, which leaves one backslash without a partner;
  // collapsing the double backslash first would give a different entry.
  const Case cases[] = {
      {"LF lines", Utf16(QStringLiteral("a\nb\n")), {"a", "b"}},
      {"CR LF lines give the same", Utf16(QStringLiteral("a\r\nb\r\n")), {"a", "b"}},
      {"a last line without its feed", Utf16(QStringLiteral("a\nb")), {"a", "b"}},
      {"the FF FE mark is skipped",
       QByteArray("\xFF\xFE", 2) + Utf16(QStringLiteral("安装\n")),
       {"安装"}},
      {"the FE FF mark is skipped too",
       QByteArray("\xFE\xFF", 2) + Utf16(QStringLiteral("x\n")),
       {"x"}},
      {"backslash n is a line feed", Utf16(QStringLiteral("one\\ntwo\n")), {"one\ntwo"}},
      {"two backslashes are one", Utf16(QStringLiteral("a\\\\b\n")), {"a\\b"}},
      {"backslash backslash n: the first pass takes the second backslash",
       Utf16(QStringLiteral("\\\\n\n")),
       {"\\\n"}},
      // A blank line is an empty entry: the entries after it keep their indices.
      {"a blank line does not end the table",
       Utf16(QStringLiteral("0\n1\n\n3\n")),
       {"0", "1", "", "3"}},
      {"an odd last byte is ignored", Utf16(QStringLiteral("a\n")) + QByteArray("x"), {"a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageStrings::ParseTable(c.bytes), c.entries) << c.what;
  }
}

TEST(StringTable, LooksUpByIndexAndFillsPlaceholdersWithoutFormatting) {
  LanguageStrings::SetTable({QStringLiteral("zero"), QStringLiteral("one")});
  EXPECT_EQ(LanguageStrings::GetLanguageString(1), QStringLiteral("one"));
  // With two entries, 2 is the first index past the end; like -1 it yields an empty text instead
  // of reading outside the table.
  EXPECT_TRUE(LanguageStrings::GetLanguageString(2).isEmpty());
  EXPECT_TRUE(LanguageStrings::GetLanguageString(-1).isEmpty());
  struct Case {
    QString text, argument, filled;
  };
  const Case cases[] = {
      {"复制 %s", "/a/b", "复制 /a/b"},
      {"%s%s%n%d", "/p", "/p%s%n%d"},  // only the first placeholder, the rest stays text
      {"no placeholder", "/p", "no placeholder"},
      {"%s", "%s", "%s"},  // an argument holding a placeholder is not filled again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageStrings::FillText(c.text, c.argument), c.filled) << qPrintable(c.text);
  }
}

TEST(StringTable, StartUpReadsTheLanguageOfTheIniAndFailsWithoutATable) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/setup");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/language/en")));
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/language/language.ini"),
                             "[LANGUAGESET]\nlanguage=en\n"));
  // The ini picks en, but no install file stands in that folder yet, so the load fails. The folder
  // is derived from the program's path given here, and the log appears in it too.
  EXPECT_FALSE(LanguageStrings::LoadLanguage(folder + QStringLiteral("/Install"), true));
  // Reads the log while it is still open, so the line has to have reached the file by now; mid(2)
  // cuts the two bytes of the mark.
  const QString log = FromUtf16(ReadFileBytes(folder + QStringLiteral("/install_log.txt")).mid(2));
  EXPECT_TRUE(log.contains(QStringLiteral("file open ") + folder +
                           QStringLiteral("/language/en/install: ")))
      << qPrintable(log);

  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/language/en/install"),
                             QByteArray("\xFF\xFE", 2) + Utf16(QStringLiteral("Setup\nBack\n"))));
  ASSERT_TRUE(LanguageStrings::LoadLanguage(folder + QStringLiteral("/Install"), true));
  EXPECT_EQ(LanguageStrings::GetLanguageString(0), QStringLiteral("Setup"));
  EXPECT_EQ(LanguageStrings::GetFolders().skin, folder + QStringLiteral("/skin"));
  EXPECT_FALSE(LanguageStrings::LoadLanguage(QStringLiteral("Install"), true));  // no folder
  // The log is shared by the process; closing it keeps later tests from writing into this folder.
  InstallLog::Close();
}

// Two threads logging at once: every line is whole, the mark is written once.
TEST(InstallLogFile, KeepsLinesWholeUnderTwoWriters) {
  QTemporaryDir dir;
  InstallLog::Open(dir.path());
  auto writer = [](QChar c) {
    for (int i = 0; i < 200; ++i) {
      // Forty equal letters make a mixed line show: one foreign letter breaks the pattern below.
      InstallLog::Write("/src/installer/Worker.cpp", 42, QString(40, c) + QStringLiteral("\r\n"));
    }
  };
  std::thread a(writer, QLatin1Char('a'));
  std::thread b(writer, QLatin1Char('b'));
  a.join();
  b.join();
  InstallLog::Write(nullptr, 0, QStringLiteral("plain\r\n"));
  InstallLog::Close();
  InstallLog::Write("x", 1, QStringLiteral("after close\r\n"));  // logging is off: nothing
  const QByteArray bytes = ReadFileBytes(dir.path() + QStringLiteral("/install_log.txt"));
  ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
  QStringList lines = FromUtf16(bytes.mid(2)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // Two writers of 200 lines and the plain one make 401; a line accepted after Close would make
  // 402. The split skips the empty part behind the last line end.
  ASSERT_EQ(lines.size(), 401);
  const QRegularExpression whole(QStringLiteral(
      "^error \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Worker.cpp:42 (a{40}|b{40})$"));
  for (qsizetype i = 0; i < 400; ++i) {
    EXPECT_TRUE(whole.match(lines.at(i)).hasMatch()) << qPrintable(lines.at(i));
  }
  // A null file name leaves out the file and line, so the text follows the date and time at once.
  // This line is the last because it was written after both joins.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^error \\S+ \\S+ plain$")).match(lines.last()).hasMatch());
}

}  // namespace

namespace {

// The string table the installer ships: every index the installer uses is there, the
// placeholders are where the workers fill them and the record's program names are the files.
TEST(StringTable, TheShippedTableHoldsEveryRole) {
  const QString path =
      qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Install/language/cn/install");
  const QStringList table = LanguageStrings::ParseTable(ReadFileBytes(path));
  // Fatal, because the lookups below go up to index 71 and at() must stay in range.
  ASSERT_EQ(table.size(), 72) << qPrintable(path);
  for (int used : {0,  1,  2,  4,  5,  6,  7,  8,  10, 11, 14, 15, 16, 17, 19, 20, 21, 22, 23,
                   24, 27, 28, 30, 31, 32, 33, 34, 36, 37, 41, 42, 43, 45, 46, 47, 48, 50, 52,
                   53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}) {
    EXPECT_FALSE(table.at(used).isEmpty()) << used;
  }
  EXPECT_TRUE(table.at(34).contains(QStringLiteral("%s")));
  EXPECT_TRUE(table.at(41).contains(QStringLiteral("%s")));
  // Feeds inside an entry come from the backslash n escape, as a raw one would end the entry;
  // three of them make four lines of text.
  EXPECT_EQ(table.at(15).count(QLatin1Char('\n')), 3);
  EXPECT_EQ(table.at(66), QStringLiteral("Pelquardo"));
  EXPECT_EQ(table.at(70), QStringLiteral("Install"));
}

}  // namespace
