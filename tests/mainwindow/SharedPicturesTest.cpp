// The pictures shared by many windows: the built-in avatars with their grey twins, the terminal
// icons of the icon pack and the two emoticon tables, with names kept inside their folders.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "BuiltInAvatars.h"
#include "PictureHelpers.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "SkinFiles.h"
#include "TestSupport.h"

namespace {

// Checks how the shared picture set is loaded from files, in a temporary program folder and a
// temporary data folder that the tests fill themselves. One test runs the emoticon table reader
// alone on several ini texts; the other writes avatars, icons and emoticon tables, calls
// LoadSharedPictures and inspects g_sharedPictures. Paths and pictures are process-wide globals,
// so SetUp points them at the test's folders and TearDown puts the earlier paths back and empties
// the set.
QImage Filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

class SharedPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The earlier values are read before anything is redirected; saved later, they would already
    // be the test's own paths.
    m_previousProgram = AppPaths::ProgramFolder();
    m_previousIndex = g_strIconIndexPath;
    m_previousPack = g_strIconDataPath;
    AppPaths::SetProgramFolder(m_program.path());
    SessionPaths::SetAccount(QStringLiteral("carol@demo.pelquardo"));
    ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder() + "/customemos"));
    ASSERT_TRUE(QDir().mkpath(Program("skin/header")));
    ASSERT_TRUE(QDir().mkpath(Program("skin/ico")));
    g_strIconIndexPath = Program("skin/ico/kivicoindex.ini");
    g_strIconDataPath = Program("skin/ico/kivicodata");
  }
  void TearDown() override {
    AppPaths::SetProgramFolder(m_previousProgram);
    g_strIconIndexPath = m_previousIndex;
    g_strIconDataPath = m_previousPack;
    SessionPaths::SetAccount({});
    g_sharedPictures = SharedPictureSet();
  }
  QString Program(const QString& relative) const { return m_program.filePath(relative); }
  // Appends one blue icon to the pack and records where it lies, so the order of the calls decides
  // the layout. The icon name becomes the ini section.
  void AddIcon(const QString& name, int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Filled(size, size, Qt::blue).save(&buffer, "ICO"));
    QFile pack(g_strIconDataPath);
    ASSERT_TRUE(pack.open(QIODevice::Append));
    // The size before the write is where the new icon begins: 0 for the first one, the first one's
    // length for the second.
    const qint64 start = pack.size();
    pack.write(bytes);
    ProfileIni::WriteString(g_strIconIndexPath, name, "start", QString::number(start));
    // The key named offset holds the icon's length in bytes, not a position.
    ProfileIni::WriteString(g_strIconIndexPath, name, "offset", QString::number(bytes.size()));
  }

  ScopedDataFolder m_data;
  QTemporaryDir m_program;
  QString m_previousProgram;
  QString m_previousIndex;
  QString m_previousPack;
};

TEST_F(SharedPicturesTest, EmoticonTablesStayParallelAndInsideTheirFolder) {
  const QString folder = m_data.file("emos");
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Case {
    const char* ini;  // null: no file
    QStringList codes;
    QStringList files;  // relative to the picture folder
  };
  // A missing file, a zero count and a missing count all give empty tables. With Count=4, entry 2
  // has no picture and entry 3 leaves the folder, so both keep their code with an empty file name;
  // entry 4 has no Substitute and gets an empty code. Both lists therefore keep four entries.
  const Case cases[] = {
      {nullptr, {}, {}},
      {"[General]\nCount=0\n[Emoticons]\nEmoticon1=a.png\n", {}, {}},
      {"[Emoticons]\nEmoticon1=a.png\nSubstitute1=/a\n", {}, {}},
      {"[General]\nCount=4\n[Emoticons]\nEmoticon1=smile.png\nMeaning1=微笑\nSubstitute1=/wx\n"
       "Emoticon2=\nSubstitute2=/kb\n"
       "Emoticon3=../../kivuser/x/secret.png\nSubstitute3=/up\n"
       "Emoticon4=cry.gif\n",
       {"/wx", "/kb", "/up", ""},
       {"smile.png", "", "", "cry.gif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "none");
    // The previous case's file would otherwise still be there for a case that wants none.
    QFile::remove(folder + "/emoticon.ini");
    if (c.ini) {
      ASSERT_TRUE(WriteFileBytes(folder + "/emoticon.ini", c.ini));
    }
    // Old content in both lists shows that loading replaces the tables rather than appending to
    // them, also when there is nothing to load.
    QStringList codes{"stale"};
    QStringList files{"stale"};
    LoadEmoticonTable(codes, files, folder, QStringLiteral("/pictures/"));
    EXPECT_EQ(codes, c.codes);
    QStringList expected;
    // The prefix is put before empty names too, so an entry without a usable picture is expected
    // as the bare "/pictures/".
    for (const QString& file : c.files)
      expected << "/pictures/" + file;
    EXPECT_EQ(files, expected);
  }
}

TEST_F(SharedPicturesTest, AvatarsGetGreyTwinsAndEveryListIsFilled) {
  ASSERT_TRUE(Filled(40, 40, QColor(200, 30, 30)).save(Program("skin/header/001.png")));
  ASSERT_TRUE(Filled(30, 20, QColor(20, 160, 40)).save(Program("skin/header/002.png")));
  // A picture outside the header folder is never reached through head.ini.
  ASSERT_TRUE(Filled(10, 10, Qt::black).save(Program("skin/outside.png")));
  // Of the five lines, the missing file, the path outside the folder and the empty line are
  // skipped without leaving a gap, so 002.png becomes avatar 1.
  ASSERT_TRUE(WriteFileBytes(Program("skin/header/head.ini"),
                             "001.png\r\nmissing.png\r\n../outside.png\r\n\r\n002.png\r\n"));
  AddIcon("state_phone.ico", 16);
  AddIcon("phone24.ico", 24);
  AddIcon("pc24 .ico", 24);
  // This table lies in the user's folder, but its pictures are expected under the program's
  // skin/emoticons. The custom table below has both in customemos.
  ASSERT_TRUE(WriteFileBytes(SessionPaths::UserFolder() + "/emoticon.ini",
                             "[General]\nCount=2\n[Emoticons]\nEmoticon1=e01.png\nSubstitute1=/a\n"
                             "Emoticon2=e02.png\nSubstitute2=/b\n"));
  ASSERT_TRUE(
      WriteFileBytes(SessionPaths::UserFolder() + "/customemos/emoticon.ini",
                     "[General]\nCount=1\n[Emoticons]\nEmoticon1=mine.gif\nSubstitute1=/m\n"));

  LoadSharedPictures();
  const SharedPictureSet& pictures = g_sharedPictures;
  ASSERT_EQ(pictures.avatars.size(), 2u);
  ASSERT_EQ(pictures.greyAvatars.size(), 2u);
  EXPECT_EQ(pictures.avatars[1].size(), QSize(30, 20));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pictures.greyAvatars[i].size(), pictures.avatars[i].size());
    // The source pictures are coloured, so equal red, green and blue can only come from the grey
    // conversion. Pixel (5, 5) lies inside both sizes.
    const QColor grey = pictures.greyAvatars[i].pixelColor(5, 5);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << i;
  }
  // Each file is decoded once: the contact lists that draw the same file share its pixels,
  // which are those of the file read and made grey by themselves.
  const QString first = Program("skin/header/001.png");
  // This compares addresses, not pixels: implicitly shared QImage copies return the same pointer,
  // and constBits does not detach them as bits could.
  EXPECT_EQ(pictures.avatars[0].constBits(), AvatarPictureFile(first).constBits());
  EXPECT_EQ(pictures.greyAvatars[0].constBits(),
            AvatarPictureFile(first, AvatarTone::kGrey).constBits());
  EXPECT_EQ(pictures.avatars[0], LoadImageFile(first));
  EXPECT_EQ(pictures.greyAvatars[0], MakeBitmapGray(LoadImageFile(first)));
  ASSERT_EQ(pictures.smallTerminalIcons.size(), 1u);
  EXPECT_EQ(pictures.smallTerminalIcons[0].size(), QSize(16, 16));
  ASSERT_EQ(pictures.largeTerminalIcons.size(), 2u);
  EXPECT_EQ(pictures.largeTerminalIcons[1].size(), QSize(24, 24));

  const QString emoticons = Program("skin/emoticons/");
  EXPECT_EQ(pictures.emoticonCodes, (QStringList{"/a", "/b"}));
  EXPECT_EQ(pictures.emoticonFiles, (QStringList{emoticons + "e01.png", emoticons + "e02.png"}));
  // The small files keep the same names and order, one folder deeper, so one index serves the
  // codes and both file lists.
  EXPECT_EQ(pictures.emoticonSmallFiles,
            (QStringList{emoticons + "small/e01.png", emoticons + "small/e02.png"}));
  EXPECT_EQ(pictures.customEmoticonCodes, QStringList{"/m"});
  EXPECT_EQ(pictures.customEmoticonFiles,
            QStringList{SessionPaths::UserFolder() + "/customemos/mine.gif"});

  // Without head.ini the avatar lists are empty again.
  ASSERT_TRUE(QFile::remove(Program("skin/header/head.ini")));
  // The second load runs over a filled set, so the lists must be emptied even when there is no
  // index to read.
  LoadSharedPictures();
  EXPECT_TRUE(g_sharedPictures.avatars.empty());
  EXPECT_TRUE(g_sharedPictures.greyAvatars.empty());
}

}  // namespace
