// The installer's service functions: lines, splitting, the process finder, deletion and the
// folder rules with their texts.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "DesktopEntry.h"
#include "FolderRules.h"
#include "SystemFunctions.h"
#include "TestSupport.h"

namespace {

// Checks small functions against tables of inputs and expected results, and against real files, a
// real child process and an external validator where a table would prove too little. Each test
// builds its own input, in memory or under a QTemporaryDir that goes when the test ends, so no
// state passes between tests. Inside the reader, deletion and MIME tests the order of calls
// counts, because later checks look at the read position or the files that earlier calls left.
// Utf16 feeds only the line reader: it puts the low byte of each code unit first and adds no byte
// order mark.
QByteArray Utf16(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

TEST(Utf16Lines, ReadsLinesUpToTheLimit) {
  QByteArray bytes = Utf16(QStringLiteral("ab\r\ncd"));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QString line;
  // The result counts the characters without the line end, so "ab\r\n" gives 2, not 4. The last
  // line needs no line end of its own, and the end of the data is told by -1.
  EXPECT_EQ(ReadUtf16Line(buffer, line), 2);
  EXPECT_EQ(line, QStringLiteral("ab"));
  EXPECT_EQ(ReadUtf16Line(buffer, line), 2);
  EXPECT_EQ(line, QStringLiteral("cd"));
  EXPECT_EQ(ReadUtf16Line(buffer, line), -1);

  // A line of 32767 + 3 characters: the rest is the next line.
  QByteArray longLine = Utf16(QString(32770, QLatin1Char('x')) + QStringLiteral("\n"));
  QBuffer longBuffer(&longLine);
  longBuffer.open(QIODevice::ReadOnly);
  EXPECT_EQ(ReadUtf16Line(longBuffer, line), 32767);
  EXPECT_EQ(ReadUtf16Line(longBuffer, line), 3);
  // The closing feed belongs to the piece of 3 characters, so no empty line follows it.
  EXPECT_EQ(ReadUtf16Line(longBuffer, line), -1);
}

TEST(SplitToVector, KeepsEmptyPartsButNoEmptyLastOne) {
  struct Case {
    QString text;
    QStringList parts;
  };
  // A leading separator and two in a row each give an empty part, but a trailing one adds nothing:
  // "/a//b/" has four parts, not five. The empty text still gives one empty part, not an empty
  // list.
  const Case cases[] = {
      {"/home/u/tewuk", {"", "home", "u", "tewuk"}},
      {"/a//b/", {"", "a", "", "b"}},
      {"", {""}},
      {"plain", {"plain"}},
  };
  for (const Case& c : cases) {
    QStringList parts;
    SplitToVector(c.text, QLatin1Char('/'), parts);
    EXPECT_EQ(parts, c.parts) << qPrintable(c.text);
  }
}

TEST(ProcessFinder, MatchesTheProgramNameExactly) {
  // A program of a name no other process has, run as a child: the processes of this suite's
  // own program come and go beside it while the suites run in parallel.
  QTemporaryDir bin;
  // The process id in the name keeps two runs of this suite from finding each other's child.
  const QString name = QStringLiteral("pqFinder%1").arg(QCoreApplication::applicationPid());
  const QString program = bin.filePath(name);
  // QFile::copy carries the permissions over, so the copy can be started as it is.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
  QProcess child;
  child.start(program, {QStringLiteral("30")});
  ASSERT_TRUE(child.waitForStarted());
  EXPECT_EQ(FindProcessByName(name), pid_t(child.processId()));
  EXPECT_EQ(FindProcessByName(name.toUpper()), 0);  // the case counts
  // The name without its last digit is only a prefix of the running one and must not match.
  EXPECT_EQ(FindProcessByName(name.left(name.size() - 1)), 0);
  EXPECT_EQ(FindProcessByName(QStringLiteral("no-such-program-here")), 0);
  child.kill();
  child.waitForFinished();

  // A process whose program link cannot be read is found by its short name.
  QTemporaryDir proc;
  // This folder takes the place of /proc. Entry 4242 has a comm file but no exe link, and "self"
  // is not a number, so the search has to pass over it. The line feed after the name in comm must
  // not count in the comparison.
  ASSERT_TRUE(QDir().mkpath(proc.path() + QStringLiteral("/4242")));
  ASSERT_TRUE(QDir().mkpath(proc.path() + QStringLiteral("/self")));
  ASSERT_TRUE(WriteFileBytes(proc.path() + QStringLiteral("/4242/comm"), "Pelquardo\n"));
  EXPECT_EQ(FindProcessByName(QStringLiteral("Pelquardo"), proc.path()), 4242);
  EXPECT_EQ(FindProcessByName(QStringLiteral("pelquardo"), proc.path()), 0);
}

TEST(DeletePathAndConfinement, NeverFollowLinks) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // The link inside the folder leads to a sibling folder, so a deletion that went through it would
  // take outside/file along.
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/outside")));
  ASSERT_TRUE(WriteFileBytes(root + QStringLiteral("/outside/file"), "keep"));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/folder/sub")));
  ASSERT_TRUE(
      QFile::link(root + QStringLiteral("/outside"), root + QStringLiteral("/folder/sub/link")));

  EXPECT_FALSE(DeletePath(root + QStringLiteral("/missing")));
  // The path need not exist: sub/x was never made. The three refusals below are a link on the way,
  // a ".." that climbs out, and "folderx", which shares only its leading text with "folder".
  EXPECT_TRUE(
      IsConfinedPath(root + QStringLiteral("/folder"), root + QStringLiteral("/folder/sub/x")));
  EXPECT_FALSE(IsConfinedPath(root + QStringLiteral("/folder"),
                              root + QStringLiteral("/folder/sub/link/file")));
  EXPECT_FALSE(IsConfinedPath(root + QStringLiteral("/folder"),
                              root + QStringLiteral("/folder/../outside/file")));
  EXPECT_FALSE(
      IsConfinedPath(root + QStringLiteral("/folder"), root + QStringLiteral("/folderx/file")));

  EXPECT_TRUE(DeletePath(root + QStringLiteral("/folder")));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/folder")));
  EXPECT_EQ(ReadFileBytes(root + QStringLiteral("/outside/file")), QByteArray("keep"));
}

TEST(FolderRules, ValidFolderNames) {
  struct Case {
    QString name;
    bool valid;
  };
  // Blanks at the ends of a name are accepted, but a name made of blanks alone is refused like an
  // empty one.
  const Case cases[] = {
      {"Program Files", true}, {"  spaced at ends  ", true},
      {"中文", true},          {"", false},
      {" \t ", false},         {"a*b", false},
      {"a\"b", false},         {"a:b", false},
      {"a?b", false},          {"a<b", false},
      {"a>b", false},          {"a|b", false},
      {"a/b", false},          {"a\rb", false},
      {"a\nb", false},         {"a\tb", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderRules::IsValidFolderName(c.name), c.valid) << qPrintable(c.name);
  }
}

TEST(FolderRules, InstallPathsAndTheProductFolder) {
  struct PathCase {
    QString path;
    bool valid;
  };
  // One trailing slash is accepted, while an empty or blank part in the middle, a ".." and the
  // bare root are refused.
  const PathCase paths[] = {
      {"/home/u/opt", true}, {"/home/u/opt/", true}, {"relative/opt", false}, {"/home//u", false},
      {"/home/ /u", false},  {"/home/a*b", false},   {"/home/../etc", false}, {"/", false},
  };
  for (const PathCase& c : paths) {
    EXPECT_EQ(FolderRules::IsValidInstallPath(c.path), c.valid) << qPrintable(c.path);
  }
  struct RuleCase {
    QString path, result;
  };
  // The product folder is added unless the last part already names it in whatever case, and then
  // the spelling of the path is kept. The rule does not judge the path: the relative "Apps" is
  // extended too.
  const RuleCase rules[] = {
      {"/opt/Apps", "/opt/Apps/Pelquardo"},
      {"/opt/Apps/", "/opt/Apps/Pelquardo"},
      {"/opt/Apps/pelquardo", "/opt/Apps/pelquardo"},
      {"/", "/Pelquardo"},
      {"Apps", "Apps/Pelquardo"},
  };
  for (const RuleCase& c : rules) {
    EXPECT_EQ(FolderRules::ApplyProductFolderRule(c.path, QStringLiteral("Pelquardo")), c.result)
        << qPrintable(c.path);
  }
}

TEST(FolderRules, SizeTextsAndLineSplitting) {
  struct SizeCase {
    std::uint64_t bytes;
    QString text;
  };
  // A larger unit starts only above its boundary: 1073741824 bytes are still "1024.00M", and one
  // byte more is "1.00G". 5000000000 / 1073741824 is 4.657, rounded to "4.66G". Plain bytes have
  // no decimals.
  const SizeCase sizes[] = {
      {5000000000ULL, "4.66G"}, {1073741824ULL, "1024.00M"},
      {1073741825ULL, "1.00G"}, {2048, "2.00K"},
      {1024, "1024B"},          {0, "0B"},
  };
  for (const SizeCase& c : sizes) {
    EXPECT_EQ(FolderRules::FormatSizeText(c.bytes), c.text) << c.bytes;
  }
  struct SplitCase {
    QString text;
    int k;
    QStringList parts;
  };
  // The result has k parts. Surplus feeds stay in the last part, as in "3\n4", and a text without
  // a feed goes to the last part with empty ones before it.
  const SplitCase splits[] = {
      {"no feeds", 4, {"", "", "", "no feeds"}},
      {"1\n2\n3\n4", 3, {"1", "2", "3\n4"}},
      {"1\n2", 2, {"1", "2"}},
  };
  for (const SplitCase& c : splits) {
    EXPECT_EQ(FolderRules::SplitLines(c.text, c.k), c.parts) << qPrintable(c.text);
  }
}

TEST(DesktopEntries, QuotesTheProgramAndValidates) {
  struct Case {
    QString program, exec;
  };
  // Two layers of escaping meet here. Quoting puts a backslash before $, `, " and the backslash
  // itself, and the desktop file's string format then doubles every backslash. So $ ends up behind
  // two backslashes, and one backslash in the path becomes four. A percent sign is doubled because
  // a single one starts a field code such as %u.
  const Case cases[] = {
      {"/opt/Pelquardo/Pelquardo", "\"/opt/Pelquardo/Pelquardo\""},
      {"/opt/my apps/P", "\"/opt/my apps/P\""},
      {"/opt/100%/P", "\"/opt/100%%/P\""},
      {"/opt/a$b`c\"d/P", "\"/opt/a\\\\$b\\\\`c\\\\\"d/P\""},
      {"/opt/back\\slash/P", "\"/opt/back\\\\\\\\slash/P\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopEntry::QuoteExec(c.program), c.exec) << qPrintable(c.program);
  }
  QTemporaryDir dir;
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // Without the validator the test fails instead of being skipped.
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-utils is not installed";
  for (const Case& c : cases) {
    DesktopEntry::Entry entry;
    entry.name = QStringLiteral("Pelquardo");
    entry.target = c.program;
    entry.argument = QStringLiteral("%u");
    entry.mimeTypes = {QStringLiteral("x-scheme-handler/mailto")};
    entry.categories = QStringLiteral("Network;InstantMessaging;");
    const QString link = dir.path() + QStringLiteral("/tewuk-pelquardo.desktop");
    // All rounds use the same link path, so from the second one on an existing file has to be
    // replaced.
    ASSERT_TRUE(DesktopEntry::CreateShortcut(entry, link));
    EXPECT_TRUE(QFileInfo(link).isExecutable());
    QProcess validate;
    validate.start(validator, {link});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0)
        << qPrintable(c.program) << validate.readAllStandardOutput().constData();
  }
}

TEST(DesktopEntries, MimeDefaultsAreSetAndTakenOutKeepingTheOthers) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/config/mimeapps.list");
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/config")));
  // Another program already handles mailto, but only in the second group, so both adding a new key
  // and extending an existing one are covered.
  ASSERT_TRUE(WriteFileBytes(path,
                             "[Default Applications]\ntext/html=firefox.desktop;\n"
                             "[Added Associations]\nx-scheme-handler/mailto=thunder.desktop;\n"));
  const QStringList types = {QStringLiteral("x-scheme-handler/mailto"),
                             QStringLiteral("message/rfc822")};
  ASSERT_TRUE(
      DesktopEntry::SetMimeDefaults(path, QStringLiteral("tewuk-vantorixm.desktop"), types, false));
  const QString set = QString::fromUtf8(ReadFileBytes(path));
  EXPECT_TRUE(set.contains(QStringLiteral("text/html=firefox.desktop;")));
  // New keys go to the end of their group in the order of the types list, after the entry that was
  // there.
  EXPECT_TRUE(
      set.contains(QStringLiteral("[Default Applications]\ntext/html=firefox.desktop;\n"
                                  "x-scheme-handler/mailto=tewuk-vantorixm.desktop;\n"
                                  "message/rfc822=tewuk-vantorixm.desktop;\n")))
      << qPrintable(set);
  // In the associations the new entry goes in front and the earlier program stays behind it.
  EXPECT_TRUE(set.contains(
      QStringLiteral("x-scheme-handler/mailto=tewuk-vantorixm.desktop;thunder.desktop;")));
  ASSERT_TRUE(
      DesktopEntry::SetMimeDefaults(path, QStringLiteral("tewuk-vantorixm.desktop"), types, true));
  // Taking out must give back the starting text exactly: a key left without a program disappears,
  // and thunder.desktop keeps its own.
  EXPECT_EQ(QString::fromUtf8(ReadFileBytes(path)),
            QStringLiteral("[Default Applications]\ntext/html=firefox.desktop;\n"
                           "[Added Associations]\nx-scheme-handler/mailto=thunder.desktop;\n"));
}

}  // namespace
