// The data line's stored items as the history reads them page by page, and where files that
// another terminal of the user announced are saved.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <vector>

#include "DataLineHistoryPages.h"
#include "DataLineReceivePath.h"
#include "DataLineStatements.h"
#include "StatementFixture.h"

namespace {

using DataLineStoreTest = StatementFixture;

// Pages of 3, then 20: every shown row comes once, newest first, and a deleted row takes no
// place on its page.
TEST_F(DataLineStoreTest, HistoryPagesSkipDeletedRows) {
  struct Case {
    int rows;
    std::set<int> hidden;
    std::vector<std::size_t> pages;
  } cases[] = {
      {25, {}, {3, 20, 2}},
      // The newest row deleted, and one in each page.
      {28, {28, 24, 10}, {3, 20, 2}},
      {2, {}, {2}},
      {4, {1, 2, 3, 4}, {}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    Exec(u"DELETE FROM dataline;"_qs);
    Exec(u"DELETE FROM sqlite_sequence WHERE name='dataline';"_qs);
    std::vector<int> shown;
    for (int i = 1; i <= c.rows; ++i) {
      DataLineItem item;
      item.logtype = c.hidden.count(i) ? 0 : 1;
      item.fileid = 1000 + i;
      ASSERT_EQ(InsertDataLine(item), i);
      if (!c.hidden.count(i)) shown.insert(shown.begin(), i);
    }
    DataLineHistoryPages pages;
    std::vector<std::size_t> sizes;
    std::vector<int> read;
    while (pages.HasMore()) {
      const std::vector<DataLineItem> page = pages.Next();
      ASSERT_FALSE(page.empty()) << c.rows;
      sizes.push_back(page.size());
      for (const DataLineItem& item : page) {
        EXPECT_NE(item.logtype, 0);
        EXPECT_EQ(item.fileid, 1000 + item.id);
        read.push_back(item.id);
      }
    }
    EXPECT_EQ(sizes, c.pages) << c.rows << " rows";
    EXPECT_EQ(read, shown) << c.rows << " rows";
    EXPECT_TRUE(pages.Next().empty());
  }
}

// The announced name may be a path of the sending device, or hostile: the file always lands
// directly in the receive folder, under a name that fits the path limit.
TEST_F(DataLineStoreTest, AnnouncedNamesLandInsideTheReceiveFolder) {
  const QString folder = UserFolder() + u"/MobileFile/"_qs;
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString longBase(300, u'y');
  const qsizetype room = kDataLinePathLimit - folder.size() - 4;
  ASSERT_GT(room, 0);
  struct Case {
    QString announced;
    QString saved;  // empty: refused
  } cases[] = {
      {u"report.txt"_qs, u"report.txt"_qs},
      {u"../../x"_qs, u"x"_qs},
      {u"/tmp/x"_qs, u"x"_qs},
      {u"..\\..\\evil.sh"_qs, u"evil.sh"_qs},
      {u"C:\\Users\\me\\照片.jpg"_qs, u"照片.jpg"_qs},
      {longBase + u".txt"_qs, longBase.left(room) + u".txt"_qs},
      {u"a"_qs + QChar(0) + u"b.txt"_qs, QString()},
      {u".."_qs, QString()},
      {u"folder/"_qs, QString()},
      {QString(), QString()},
  };
  for (const Case& c : cases) {
    const auto path = DataLineReceivePath(folder, c.announced);
    if (c.saved.isEmpty()) {
      EXPECT_FALSE(path) << c.announced.toStdString();
      continue;
    }
    ASSERT_TRUE(path) << c.announced.toStdString();
    EXPECT_EQ(*path, folder + c.saved);
    EXPECT_LE(path->size(), kDataLinePathLimit);
    EXPECT_EQ(QFileInfo(*path).absolutePath() + u'/', folder);
  }
  // A folder that leaves no room for a name saves nothing.
  EXPECT_FALSE(DataLineReceivePath(folder + QString(260, u'f') + u'/', u"a.txt"_qs));
}

// Two files of the same name: the second gets "(1)" before its extension, the third "(2)".
TEST_F(DataLineStoreTest, ASecondFileOfTheSameNameIsNumbered) {
  const QString folder = UserFolder() + u"/MobileFile/"_qs;
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString expected[] = {u"a.txt"_qs, u"a(1).txt"_qs, u"a(2).txt"_qs};
  for (const QString& name : expected) {
    const auto path = DataLineReceivePath(folder, u"phone/a.txt"_qs);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder + name);
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
}

}  // namespace
