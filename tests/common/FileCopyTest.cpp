// Copying a file to a new name: the bytes of small, large and empty files arrive whole and the
// copy is the user's alone; an existing target is left as it was, and a source that cannot be
// read, a folder or a target in a missing folder leave nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "FileCopy.h"

namespace {

QByteArray Bytes(qsizetype size) {
  QByteArray bytes(size, '\0');
  std::mt19937 random(static_cast<unsigned>(size));
  for (char& byte : bytes)
    byte = static_cast<char>(random());
  return bytes;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileCopy, TheBytesArriveWholeUnderTheNewName) {
  QTemporaryDir dir;
  for (const qsizetype size : {qsizetype{0}, qsizetype{1}, qsizetype{4097}, qsizetype{5'242'880},
                               qsizetype{(1 << 20) * 3 + 17}}) {
    SCOPED_TRACE(size);
    const QString from = dir.filePath(QStringLiteral("from%1").arg(size));
    const QString to = dir.filePath(QStringLiteral("to%1").arg(size));
    const QByteArray bytes = Bytes(size);
    ASSERT_TRUE(Write(from, bytes));
    ASSERT_TRUE(CopyToNewFile(from, to));
    EXPECT_EQ(Read(to), bytes);
    EXPECT_EQ(QFile::permissions(to) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});
  }
}

TEST(FileCopy, NothingIsOverwrittenOrLeftBehindWhenTheCopyCannotBeMade) {
  QTemporaryDir dir;
  const QString from = dir.filePath(QStringLiteral("from"));
  const QString existing = dir.filePath(QStringLiteral("existing"));
  ASSERT_TRUE(Write(from, QByteArrayLiteral("new")));
  ASSERT_TRUE(Write(existing, QByteArrayLiteral("kept")));
  EXPECT_FALSE(CopyToNewFile(from, existing));
  EXPECT_EQ(Read(existing), QByteArrayLiteral("kept"));

  struct Case {
    const char* what;
    QString from;
    QString to;
  };
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  for (const Case& c : {Case{"a missing source", dir.filePath(QStringLiteral("missing")),
                             dir.filePath(QStringLiteral("a"))},
                        Case{"a folder", dir.filePath(QStringLiteral("folder")),
                             dir.filePath(QStringLiteral("b"))},
                        Case{"a target in a missing folder", from,
                             dir.filePath(QStringLiteral("none/c"))}}) {
    EXPECT_FALSE(CopyToNewFile(c.from, c.to)) << c.what;
    EXPECT_FALSE(QFile::exists(c.to)) << c.what;
  }
}

}  // namespace
