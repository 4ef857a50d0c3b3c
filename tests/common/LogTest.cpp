/*
 * Checks the log through the bytes it leaves on disk: most of the tests open it, write entries and
 * read the file back as UTF-16LE text behind a byte-order mark. The fixture points the session at
 * an account inside a scoped data folder, and the log's path follows from that account, so the
 * account is set and its folder made before OpenLogFile. Log and account are shared by the whole
 * process, which is why teardown closes the one and clears the other. Two tests at the end do
 * without the fixture and check the error text and the account names that get a user folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <ctime>
#include <thread>

#include "AppPaths.h"
#include "Log.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

// U+FEFF stored low byte first, which marks the text as UTF-16 little-endian.
const QByteArray kBom("\xFF\xFE", 2);

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The account comes first because UserFolder is built from it; with no account it is an empty
    // string and there would be no folder to make.
    SessionPaths::SetAccount(QStringLiteral("tester"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  }
  void TearDown() override {
    // Also runs after tests that closed the log themselves, so a second close has to be harmless.
    // It precedes clearing the account, so the log is shut while its path still holds.
    CloseLogFile();
    SessionPaths::SetAccount(QString());
  }

  // Worked out anew at each call, so it follows a test that changes the account.
  QString LogPath() const { return SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"); }

  // A file that cannot be opened gives the same empty array as an empty file; callers notice it by
  // the missing mark or the wrong size.
  static QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The file's text after its byte-order mark.
  static QString ReadLogText(const QString& path) {
    const QByteArray bytes = ReadBytes(path);
    // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(bytes.startsWith(kBom));
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(bytes.mid(2));
  }
  // Writes head, then sets the length: a larger size fills the rest with zero bytes, so a file of
  // 8,000,000 bytes needs no such buffer. A failed ASSERT here leaves this helper but not the test
  // that called it.
  static void MakeFile(const QString& path, qint64 size, const QByteArray& head = {}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    ASSERT_TRUE(file.resize(size));
  }

  // Being a member, it is built before SetUp and destroyed after TearDown, so the data folder
  // outlives the open log.
  ScopedDataFolder m_data;
};

TEST_F(LogTest, CallsBeforeOpeningWriteNothing) {
  LogError(__FILE__, __LINE__, u"too early\r\n");
  LogInfo(u"too early %d\r\n", 1);
  EXPECT_FALSE(QFile::exists(LogPath()));
  EXPECT_FALSE(IsLogOpen());
}

TEST_F(LogTest, HeadersAndSourceNames) {
  OpenLogFile();
  ASSERT_TRUE(IsLogOpen());
  // Source paths are cut to the part after the last separator, with backslash and slash both
  // counting as one.
  LogError("..\\Common\\SqlFun.cpp", 12, u"a\r\n");
  // The line number is above the signed 32-bit range and must not turn negative. The "%s" inside
  // the argument must come out as it is, not be formatted again.
  LogError("/src/client/common/Log.cpp", 3000000000u, u"b %d %s\r\n", -5, QStringLiteral("x%s"));
  LogError("plain.cpp", 7, u"c\r\n");
  // Without a source name the whole "name:line" part is left out, the 9 included; a null text, as
  // in the next call, writes no entry.
  LogError(nullptr, 9, u"d\r\n");
  LogError("ignored.cpp", 1, nullptr);
  LogInfo(u"e\r\n");
  LogInfo(nullptr);
  // Without arguments the text is not a format.
  LogError("f.cpp", 2, u"100%s done\r\n");

  // Read while the log is still open, so entries must reach the file without waiting for the
  // close.
  const QString text = ReadLogText(LogPath());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // Eight calls less the two with null text leave six entries. Each ends in a line break, so the
  // split gives a seventh, empty piece; the indexing below relies on that count.
  ASSERT_EQ(lines.size(), 7) << text.toStdString();
  const QString stamp = QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} ");
  // "info" is padded by one blank to the width of "error", so the stamps line up.
  const QString expected[] = {
      "^error " + stamp + "SqlFun\\.cpp:12 a$",
      "^error " + stamp + "Log\\.cpp:3000000000 b -5 x%s$",
      "^error " + stamp + "plain\\.cpp:7 c$",
      "^error " + stamp + "d$",
      "^info  " + stamp + "e$",
      "^error " + stamp + "f\\.cpp:2 100%s done$",
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[i]).hasMatch())
        << lines[i].toStdString();
  }
  EXPECT_TRUE(lines[6].isEmpty());
}

TEST_F(LogTest, ByteOrderMarkOnlyForNewOrEmptyFiles) {
  struct Case {
    const char* name;
    bool exists;
    QByteArray content;
    QByteArray expectedStart;
  };
  // The entry begins with "error", which in UTF-16LE is e, 0, r; the zero byte is why lengths are
  // given. In the last case the 8 old bytes are followed directly by the entry, with no second
  // mark between them.
  const Case cases[] = {
      {"missing", false, {}, kBom + QByteArray("e\0r", 3)},
      {"empty", true, {}, kBom + QByteArray("e\0r", 3)},
      {"non-empty", true, QByteArray("\xFF\xFEo\0l\0d\0", 8),
       QByteArray("\xFF\xFEo\0l\0d\0e\0r", 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so the file of the case before has to go first.
    QFile::remove(LogPath());
    if (c.exists) MakeFile(LogPath(), c.content.size(), c.content);
    OpenLogFile();
    LogError(nullptr, 0, u"x\r\n");
    CloseLogFile();
    EXPECT_TRUE(ReadBytes(LogPath()).startsWith(c.expectedStart));
  }
}

TEST_F(LogTest, RollsOverAbove8000000Bytes) {
  struct Case {
    qint64 size;
    bool rolled;
  };
  for (const Case c : {Case{8'000'000, false}, Case{8'000'001, true}}) {
    SCOPED_TRACE(c.size);
    QDir folder(SessionPaths::UserFolder());
    // Rolled files of the case before would spoil the count below.
    for (const QString& name : folder.entryList(QDir::Files))
      folder.remove(name);
    MakeFile(LogPath(), c.size);
    // The rolled file's name holds the time in seconds. Taking the time on both sides of the open
    // keeps the test right when a second passes in between.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    OpenLogFile();
    const auto after = static_cast<std::int64_t>(std::time(nullptr));
    LogError(nullptr, 0, u"new\r\n");
    CloseLogFile();

    const QStringList rolled = folder.entryList({QStringLiteral("exe_log_*.txt")}, QDir::Files);
    if (c.rolled) {
      ASSERT_EQ(rolled.size(), 1);
      // "exe_log_" has 8 characters and ".txt" has 4, so a 22-character name leaves the 10 digits
      // of the time.
      const qint64 stamp = rolled[0].mid(8, rolled[0].size() - 12).toLongLong();
      EXPECT_GE(stamp, before);
      EXPECT_LE(stamp, after);
      EXPECT_EQ(QFileInfo(folder.filePath(rolled[0])).size(), c.size);
      EXPECT_TRUE(ReadLogText(LogPath()).endsWith(QStringLiteral(" new\r\n")));
    } else {
      EXPECT_TRUE(rolled.isEmpty());
      const QByteArray bytes = ReadBytes(LogPath());
      EXPECT_GT(bytes.size(), c.size);
      EXPECT_EQ(bytes.left(2), QByteArray(2, '\0'));  // appended, no mark inserted
    }
  }
}

TEST_F(LogTest, OversizedLogThatCannotMoveGoesToFallback) {
  // Occupy every name the move could take, so that it fails.
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // 33 names, from two seconds back to thirty ahead, so a slow run still meets a taken one.
  for (std::int64_t t = now - 2; t <= now + 30; ++t) {
    MakeFile(SessionPaths::UserFolder() + QStringLiteral("/exe_log_%1.txt").arg(t), 0);
  }
  QByteArray head = kBom;
  for (int i = 0; i < 40000; ++i)
    head += char('A' + i % 26);
  // The letters and mark fill 40002 bytes and zeros the rest, so the first 65536 bytes are 40002
  // recognisable ones and 25534 zeros.
  MakeFile(LogPath(), 10'000'000, head);

  OpenLogFile();
  LogError(nullptr, 0, u"here\r\n");
  CloseLogFile();

  // The old log keeps its size: nothing was appended to it or cut off.
  EXPECT_EQ(QFileInfo(LogPath()).size(), 10'000'000);
  const QByteArray fallback = ReadBytes(AppPaths::DataFolder() + QStringLiteral("/exe_log.txt"));
  ASSERT_GE(fallback.size(), 2 + 65536);
  EXPECT_EQ(fallback.left(2), kBom);
  // The fallback has its own mark, then the first 65536 bytes of the old log. That part brings the
  // old mark along, so the two bytes occur twice in a row.
  EXPECT_EQ(fallback.mid(2, 65536), ReadBytes(LogPath()).left(65536));
  QStringDecoder decoder(QStringDecoder::Utf16LE);
  // The new entry starts after the copied part, at an even offset, so the 16-bit units stay
  // aligned for the decoder.
  EXPECT_TRUE(QString(decoder(fallback.mid(2 + 65536))).endsWith(QStringLiteral(" here\r\n")));
}

TEST_F(LogTest, TwoThreadsWriteWholeEntries) {
  OpenLogFile();
  constexpr int kEntries = 400;
  auto writer = [](int thread) {
    for (int i = 0; i < kEntries; ++i) {
      // The thread number goes in twice, as source line and in the text, so an entry mixed from
      // both threads would show. The counter makes each text different; equal ones would be held
      // back as repeats.
      LogError("Worker.cpp", thread, u"thread %d entry %d with some text\r\n", thread, i);
    }
  };
  std::thread first(writer, 1);
  std::thread second(writer, 2);
  first.join();
  second.join();
  CloseLogFile();

  QStringList lines = ReadLogText(LogPath()).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.takeLast(), QString());
  ASSERT_EQ(lines.size(), 2 * kEntries);
  const QRegularExpression entry(QStringLiteral(
      "^error \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Worker\\.cpp:(\\d) thread (\\d) entry "
      "(\\d+) with some text$"));
  // Indexed by thread number, so slot 0 stays unused. The threads may interleave freely, but the
  // entries of one thread must appear in the order 0, 1, 2 and so on.
  int next[3] = {0, 0, 0};
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = entry.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const int thread = match.captured(1).toInt();
    EXPECT_EQ(match.captured(2).toInt(), thread);
    EXPECT_EQ(match.captured(3).toInt(), next[thread]++);
  }
  EXPECT_EQ(next[1], kEntries);
  EXPECT_EQ(next[2], kEntries);
}

// A line repeated from a timer (the refused tray icon, twice a second) is written once; the
// repeats are counted and their number written when the log closes. Lines of another text or
// another source position are kinds of their own.
TEST_F(LogTest, RepeatedLinesAreWrittenOnceAndCounted) {
  OpenLogFile();
  for (int i = 0; i < 1000; ++i) {
    LogError("MainWindowTimers.cpp", 164, u"tray refused\r\n");
    LogError("MainWindowTimers.cpp", 164, u"tick %d\r\n", i % 3);
    LogError("Other.cpp", 164, u"tray refused\r\n");
    LogInfo(u"font\r\n");
  }
  CloseLogFile();

  QStringList lines = ReadLogText(LogPath()).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.takeLast(), QString());
  // Date and time differ from run to run, so the header is checked for its form and then cut off.
  const QRegularExpression header(QStringLiteral("^(error|info ) \\S+ \\S+ "));
  for (QString& line : lines) {
    ASSERT_TRUE(header.match(line).hasMatch()) << line.toStdString();
    line.remove(header);
  }
  // Order of first appearance: round 0 writes four lines, and rounds 1 and 2 each add one new tick
  // text.
  const QStringList expected = {
      "MainWindowTimers.cpp:164 tray refused",
      "MainWindowTimers.cpp:164 tick 0",
      "Other.cpp:164 tray refused",
      "font",
      "MainWindowTimers.cpp:164 tick 1",
      "MainWindowTimers.cpp:164 tick 2",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(lines.mid(0, expected.size()), expected);
  // The closing counts, one per kind held back, in any order.
  QStringList counts = lines.mid(expected.size());
  counts.sort();
  // In 1000 rounds i % 3 is 0 for 334 values and 1 or 2 for 333 each. Less the one written, that
  // leaves 333, 332 and 332 held back, and 999 for the texts that do not change.
  EXPECT_EQ(counts, QStringList({"999 more not logged: font",
                                 "MainWindowTimers.cpp:164 332 more not logged: tick 1",
                                 "MainWindowTimers.cpp:164 332 more not logged: tick 2",
                                 "MainWindowTimers.cpp:164 333 more not logged: tick 0",
                                 "MainWindowTimers.cpp:164 999 more not logged: tray refused",
                                 "Other.cpp:164 999 more not logged: tray refused"}));
}

TEST_F(LogTest, UnopenableFileLeavesLogOnButSilent) {
  SessionPaths::SetAccount(QStringLiteral("nobody"));  // no such user folder
  OpenLogFile();
  // The log counts as open although it has no file to write to; entries are dropped without an
  // error.
  EXPECT_TRUE(IsLogOpen());
  LogError(nullptr, 0, u"lost\r\n");
  EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST(LastErrorText, NamesTheError) {
  // Set directly before the call, since library calls in between could change errno. The result is
  // the number, " - " and the system's text for it.
  errno = ENOENT;
  EXPECT_EQ(GetLastErrorText(), QStringLiteral("2 - No such file or directory"));
}

}  // namespace

namespace {

TEST(SessionPaths, UserFolderOnlyForPlainAccountNames) {
  ScopedDataFolder data;
  // An empty name, ".." or a name with a slash or backslash gives no folder, so an account cannot
  // lead out of "kivuser".
  const std::pair<const char*, bool> cases[] = {
      {"zhangsan@corp.cn", true}, {"", false}, {"..", false}, {"../x", false}, {"a\\b", false}};
  for (const auto& [account, hasFolder] : cases) {
    SessionPaths::SetAccount(QString::fromUtf8(account));
    EXPECT_EQ(SessionPaths::UserFolder(),
              hasFolder ? data.path() + QStringLiteral("/kivuser/") + QString::fromUtf8(account)
                        : QString())
        << account;
  }
  // No fixture clears the account here, and later tests share it.
  SessionPaths::SetAccount(QString());
}

}  // namespace
