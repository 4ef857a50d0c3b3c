/*
 * Reads, rewrites, extends and searches ini files that list emoticons, checking the results
 * through EmoticonFile and, where the stored form matters, through the raw keys and bytes. Count
 * in [General] says how many entries there are, and the numbered keys in [Emoticons] hold their
 * values, so keys with higher numbers can stay in a file without being seen. The fixture gives
 * each test its own folder, and Write fills the file that FileIn names there. The last test checks
 * only how the paths of the two sets are built.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

#include "EmoticonFile.h"
#include "ProfileIni.h"
#include "TestSupport.h"

namespace {

using Entries = std::vector<EmoticonEntry>;

class EmoticonFileTest : public ::testing::Test {
 protected:
  QString Write(const char* text) {
    const QString file = EmoticonFile::FileIn(m_dir.path());
    // EXPECT is used because a fatal ASSERT works only in functions that return void.
    EXPECT_TRUE(WriteFileBytes(file, QByteArray(text)));
    return file;
  }
  QTemporaryDir m_dir;
};

TEST_F(EmoticonFileTest, ReadsEntriesAsTheProfileReaderGivesThem) {
  const QString long300(300, u'n');
  // The size of expected is also the expected ReadCount: Count=3 with a single filled entry gives
  // 3, and Count=2147483647 with a limit of 3 gives 3 as well. One pair of quotes is removed from
  // a value, so ""x"" reads as "x" with its inner quotes.
  struct Case {
    const char* what;
    QByteArray text;  // null: no file
    int limit;
    Entries expected;
  } cases[] = {
      {"no file", QByteArray(), 300, {}},
      {"two entries, quotes removed once",
       "[General]\nCount=2\n[Emoticons]\nEmoticon1=a.png\nMeaning1=\"微笑\"\nSubstitute1=\"[/"
       ":a]\"\n"
       "Emoticon2=b.gif\nMeaning2=\"\"x\"\"\nSubstitute2=/b\n",
       300,
       {{"a.png", "微笑", "[/:a]"}, {"b.gif", "\"x\"", "/b"}}},
      {"Count larger than the entries gives empty trailing entries",
       "[General]\nCount=3\n[Emoticons]\nEmoticon1=a.png\nMeaning1=a\nSubstitute1=/a\n",
       300,
       {{"a.png", "a", "/a"}, {}, {}}},
      {"quoted blanks at the ends survive",
       "[General]\nCount=1\n[Emoticons]\nEmoticon1=a.png\nMeaning1=\"  two \"\nSubstitute1=\" "
       "/s\"\n",
       300,
       {{"a.png", "  two ", " /s"}}},
      {"Count 0 with leftover keys is empty",
       "[General]\nCount=0\n[Emoticons]\nEmoticon1=a.png\nMeaning1=a\n",
       300,
       {}},
      {"negative Count is empty", "[general]\ncount=-4\n[Emoticons]\nEmoticon1=a.png\n", 300, {}},
      {"keys above Count are not read",
       "[General]\nCount=1\n[Emoticons]\nEmoticon1=a.png\nEmoticon2=b.png\nSubstitute2=/b\n",
       300,
       {{"a.png", "", ""}}},
      {"sections and keys are case-insensitive, the first key wins",
       "[GENERAL]\nCOUNT=1\n[emoticons]\nemoticon1=a.png\nEMOTICON1=b.png\nsubstitute1=/a\n",
       300,
       {{"a.png", "", "/a"}}},
      {"a name leaving the folder reads as empty",
       "[General]\nCount=3\n[Emoticons]\nEmoticon1=../x.png\nEmoticon2=..\nEmoticon3=c\\d.png\n",
       300,
       {{}, {}, {}}},
      {"a corrupt Count is cut at the limit",
       "[General]\nCount=2147483647\n[Emoticons]\nEmoticon1=a.png\n",
       3,
       {{"a.png", "", ""}, {}, {}}},
      {"the system set stops at 300", "[General]\nCount=301\n[Emoticons]\nEmoticon301=z.png\n",
       kSystemEmoticonLimit, Entries(300)},
      {"values are cut to 255 characters",
       "[General]\nCount=1\n[Emoticons]\nMeaning1=" + long300.toUtf8() + "\n",
       300,
       {{"", QString(255, u'n'), ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = EmoticonFile::FileIn(m_dir.path());
    // The cases share one file, so the last one is removed first; otherwise a case with null text
    // would read what its predecessor left.
    QFile::remove(file);
    if (!c.text.isNull()) {
      ASSERT_TRUE(WriteFileBytes(file, c.text));
    }
    EXPECT_EQ(EmoticonFile::Read(file, c.limit), c.expected);
    EXPECT_EQ(EmoticonFile::ReadCount(file, c.limit), static_cast<int>(c.expected.size()));
  }
}

TEST_F(EmoticonFileTest, RewriteCountsWhatItWritesAndKeepsHigherKeys) {
  const QString file = Write(
      "; the user's order\n[General]\nCount=4\n[Emoticons]\nEmoticon1=old1.png\n"
      "Emoticon3=old3.png\nMeaning3=old\nEmoticon4=old4.png\n[Other]\nkey=value\n");
  // Two entries replace a set of four. Count has to drop to 2 for Read to return just these, while
  // the keys numbered 3 and 4 stay in the file.
  const Entries entries = {{"b.png", " spaced ", "/b"}, {"a.png", "", ""}};
  ASSERT_TRUE(EmoticonFile::Rewrite(file, entries));
  EXPECT_EQ(EmoticonFile::Read(file, 300), entries);
  EXPECT_EQ(ProfileIni::GetString(file, "Emoticons", "Meaning1"), " spaced ");
  EXPECT_EQ(ProfileIni::GetString(file, "Emoticons", "Emoticon3"), "old3.png");
  EXPECT_EQ(ProfileIni::GetString(file, "Other", "key"), "value");
  const QByteArray bytes = ReadFileBytes(file);
  // The blanks around the value would be lost on reading without the quotes. The empty substitute
  // is written as a quoted empty value, so its key exists too.
  EXPECT_TRUE(bytes.contains("Meaning1=\" spaced \"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("Substitute2=\"\"")) << bytes.constData();

  // A file in a folder that does not exist cannot be written.
  EXPECT_FALSE(EmoticonFile::Rewrite(m_dir.path() + "/missing/emoticon.ini", entries));
}

TEST_F(EmoticonFileTest, AppendAddsAfterCountAndRaisesIt) {
  const QString file = Write(
      "[General]\nCount=1\n[Emoticons]\nEmoticon1=a.png\nEmoticon2=stale.png\nMeaning2=stale\n");
  // Append returns the number of the new entry. Count is 1, so the entry becomes number 2 and
  // replaces the stale keys that already carry that number.
  EXPECT_EQ(EmoticonFile::Append(file, {"n.gif", "new", ""}, 10), 2);
  EXPECT_EQ(EmoticonFile::Read(file, 10), (Entries{{"a.png", "", ""}, {"n.gif", "new", ""}}));
  // A missing key would give "default", so the empty result proves that the key was written.
  EXPECT_EQ(ProfileIni::GetString(file, "Emoticons", "Substitute2", "default"), "");

  const QString fresh = EmoticonFile::FileIn(m_dir.path() + "/fresh");
  ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/fresh"));
  // There is no file yet, which counts as an empty set, so the entry gets number 1.
  EXPECT_EQ(EmoticonFile::Append(fresh, {"x.png", "x", "/x"}, 10), 1);
  EXPECT_EQ(EmoticonFile::Read(fresh, 10), (Entries{{"x.png", "x", "/x"}}));

  // A full set takes no more.
  EXPECT_EQ(EmoticonFile::Append(file, {"m.png", "", ""}, 2), 0);
  EXPECT_EQ(EmoticonFile::ReadCount(file, 10), 2);
}

TEST_F(EmoticonFileTest, ShortcutsCompareWholeAndCaseSensitive) {
  // Two entries share a shortcut, which does no harm to the search. Substitute4 lies above Count
  // and must not be found.
  Write(
      "[General]\nCount=3\n[Emoticons]\nSubstitute1=/ab\nSubstitute2=/ab\nSubstitute3=\" x \"\n"
      "Substitute4=/hidden\n");
  struct Case {
    const char* shortcut;
    bool found;
  } cases[] = {{"/ab", true}, {"/AB", false}, {"/a", false},
               {" x ", true}, {"x", false},   {"/hidden", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortcut);
    EXPECT_EQ(
        EmoticonFile::IsShortcutInEmoticonFile(m_dir.path() + u'/', QString::fromUtf8(c.shortcut)),
        c.found);
  }
  EXPECT_FALSE(EmoticonFile::IsShortcutInEmoticonFile(m_dir.path() + "/none/", "/ab"));
}

TEST_F(EmoticonFileTest, SetPathsFollowTheUserFolder) {
  // The system set keeps its list in the user's folder but takes its pictures from the skin
  // folder. The custom set has both under customemos and no thumbnail folder.
  const EmoticonSetPaths system = EmoticonSetPaths::Of(EmoticonSetKind::System, "/u/kivuser/a");
  EXPECT_EQ(system.iniFile, "/u/kivuser/a/emoticon.ini");
  EXPECT_TRUE(system.pictureFolder.endsWith("/skin/emoticons/"));
  EXPECT_TRUE(system.thumbnailFolder.endsWith("/skin/emoticons/small/"));
  EXPECT_EQ(system.limit, kSystemEmoticonLimit);
  const EmoticonSetPaths custom = EmoticonSetPaths::Of(EmoticonSetKind::Custom, "/u/kivuser/a");
  EXPECT_EQ(custom.iniFile, "/u/kivuser/a/customemos/emoticon.ini");
  EXPECT_EQ(custom.pictureFolder, "/u/kivuser/a/customemos/");
  EXPECT_TRUE(custom.thumbnailFolder.isEmpty());
  // Without a user folder the path stays empty, rather than becoming one that starts at the root
  // of the disk.
  EXPECT_TRUE(EmoticonSetPaths::Of(EmoticonSetKind::Custom, QString()).iniFile.isEmpty());
}

}  // namespace
