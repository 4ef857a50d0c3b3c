// Settings files that do not read as settings: kept aside once as <file>.bad and started over
// from the defaults, instead of being rewritten larger with replacement characters on every
// write. Every file that does read as settings stays untouched.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "TestSupport.h"
#include "Utf16File.h"

namespace {

QByteArray RandomBytes(qsizetype size, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes)
    byte = char(random.bounded(256));
  return bytes;
}

QByteArray Utf16(const QString& text) {
  return Utf16File::Encode(text, Utf16File::Encoding::Utf16LeWithBom);
}

// The warnings of ProfileIni while it lives.
class RecordedWarnings {
 public:
  RecordedWarnings() {
    Lines().clear();
    m_previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; });
  }
  ~RecordedWarnings() { qInstallMessageHandler(m_previous); }
  static QStringList& Lines() {
    static QStringList lines;
    return lines;
  }

 private:
  QtMessageHandler m_previous = nullptr;
};

class ProfileIniBadFileTest : public ::testing::Test {
 protected:
  QString File(const QString& name, const QByteArray& bytes) {
    const QString path = m_data.file(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path;
  }
  ScopedDataFolder m_data;
};

const QString kSettings = QStringLiteral(
    "; written by hand\r\n"
    "[login]\r\n"
    "Username=张三@demo.pelquardo\r\n"
    "LinkType=1\r\n"
    "\r\n"
    "a stray line\r\n"
    "[start]\r\n"
    "Type=0\r\n");

TEST_F(ProfileIniBadFileTest, WhatReadsAsSettingsStaysAndWhatDoesNotIsSetAside) {
  QByteArray truncatedUtf16 = Utf16(kSettings + QStringLiteral("Name=😀"));
  truncatedUtf16.chop(1);  // inside the last unit: a lone high surrogate stays
  QByteArray otherCodePage = "[login]\r\nUsername=";
  otherCodePage += QByteArray("\xd5\xc5\xc8\xfd", 4);  // "张三" in GBK
  otherCodePage += "\r\nLinkType=1\r\n";
  struct Case {
    const char* name;
    QByteArray bytes;
    bool kept;
    QString linkType;  // what [login] LinkType reads as
  } const cases[] = {
      {"UTF-8", kSettings.toUtf8(), true, QStringLiteral("1")},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + kSettings.toUtf8(), true, QStringLiteral("1")},
      {"UTF-16LE with BOM", Utf16(kSettings), true, QStringLiteral("1")},
      {"truncated UTF-16LE", truncatedUtf16, true, QStringLiteral("1")},
      {"values in another code page", otherCodePage, true, QStringLiteral("1")},
      {"empty", QByteArray(), true, QString()},
      {"random bytes", RandomBytes(64 * 1024, 1), false, QString()},
      {"a few random bytes", RandomBytes(40, 2), false, QString()},
      {"UTF-16LE BOM and random bytes", "\xFF\xFE" + RandomBytes(4096, 3), false, QString()},
      {"UTF-8 with a NUL", "[Login]\r\nLinkType=1\r\n" + QByteArray(1, '\0') + "x=2\r\n", false,
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = File(QStringLiteral("startset.ini"), c.bytes);
    QFile::remove(path + QStringLiteral(".bad"));
    EXPECT_EQ(ProfileIni::GetString(path, QStringLiteral("login"), QStringLiteral("LinkType")),
              c.linkType);
    if (c.kept) {
      EXPECT_EQ(ReadFileBytes(path), c.bytes);
      EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bad")));
    } else {
      EXPECT_EQ(ReadFileBytes(path + QStringLiteral(".bad")), c.bytes);
      EXPECT_TRUE(ReadFileBytes(path).isEmpty());
    }
  }
}

TEST_F(ProfileIniBadFileTest, ABadFileIsSetAsideOnceLoggedOnceAndNeverGrows) {
  const QByteArray random = RandomBytes(1024 * 1024, 4);
  const QString path = File(QStringLiteral("startset.ini"), random);
  RecordedWarnings warnings;
  // Writes and reads as a start and a sign-in make them, several times over.
  for (int round = 0; round < 5; ++round) {
    EXPECT_TRUE(ProfileIni::WriteString(path, QStringLiteral("login"), QStringLiteral("Username"),
                                        QStringLiteral("alice")));
    EXPECT_EQ(ProfileIni::GetString(path, QStringLiteral("login"), QStringLiteral("Username")),
              QStringLiteral("alice"));
    EXPECT_EQ(ProfileIni::GetInt(path, QStringLiteral("login"), QStringLiteral("LoginType"), 1), 1);
  }
  EXPECT_EQ(ReadFileBytes(path), QByteArray("[login]\r\nUsername=alice\r\n"));
  EXPECT_EQ(ReadFileBytes(path + QStringLiteral(".bad")), random);
  ASSERT_EQ(RecordedWarnings::Lines().size(), 1)
      << RecordedWarnings::Lines().join(u'|').toStdString();
  EXPECT_TRUE(RecordedWarnings::Lines()[0].contains(path + QStringLiteral(".bad")));

  // A read alone sets a bad file aside too, and a second bad file replaces the first aside.
  const QByteArray again = RandomBytes(2048, 5);
  WriteFileBytes(path, again);
  EXPECT_TRUE(ProfileIni::SectionNames(path).isEmpty());
  EXPECT_EQ(ReadFileBytes(path + QStringLiteral(".bad")), again);
  EXPECT_TRUE(ReadFileBytes(path).isEmpty());
  EXPECT_EQ(RecordedWarnings::Lines().size(), 2);
}

TEST_F(ProfileIniBadFileTest, AFileWithADefaultCopyStartsOverFromIt) {
  QTemporaryDir program;
  AppPaths::SetProgramFolder(program.path());
  QDir().mkpath(program.filePath(QStringLiteral("conf")));
  const QByteArray shipped = "[kiv]\r\nHost=im.example.com\r\nPort=8000\r\n";
  ASSERT_TRUE(WriteFileBytes(program.filePath(QStringLiteral("conf/server.ini")), shipped));
  const QString path = File(QStringLiteral("conf/server.ini"), RandomBytes(8192, 6));
  EXPECT_EQ(ProfileIni::GetString(path, QStringLiteral("kiv"), QStringLiteral("Host")),
            QStringLiteral("im.example.com"));
  EXPECT_EQ(ReadFileBytes(path), shipped);
  // A file outside the data folder has no default copy.
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("server.ini"));
  ASSERT_TRUE(WriteFileBytes(outside, RandomBytes(8192, 7)));
  EXPECT_TRUE(
      ProfileIni::GetString(outside, QStringLiteral("kiv"), QStringLiteral("Host")).isEmpty());
  EXPECT_TRUE(ReadFileBytes(outside).isEmpty());
  AppPaths::SetProgramFolder(QString());
}

// A bad file that cannot be set aside (a folder stands where <file>.bad would go) is left as it
// is, reads as empty, refuses writes and is logged once.
TEST_F(ProfileIniBadFileTest, ABadFileThatCannotBeSetAsideIsLeftAlone) {
  const QByteArray random = RandomBytes(4096, 8);
  const QString path = File(QStringLiteral("startset.ini"), random);
  ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".bad")));
  RecordedWarnings warnings;
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(
        ProfileIni::GetString(path, QStringLiteral("login"), QStringLiteral("Username")).isEmpty());
    EXPECT_FALSE(ProfileIni::WriteString(path, QStringLiteral("login"), QStringLiteral("Username"),
                                         QStringLiteral("alice")));
  }
  EXPECT_EQ(ReadFileBytes(path), random);
  EXPECT_TRUE(QFileInfo(path + QStringLiteral(".bad")).isDir());
  EXPECT_EQ(RecordedWarnings::Lines().size(), 1)
      << RecordedWarnings::Lines().join(u'|').toStdString();
}

}  // namespace
