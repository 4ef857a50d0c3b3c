/*
 * Tests what a skin supplies: paths, colours, tint, scrollbar CSS, pictures from the pack, fonts,
 * and the list of windows told about a change. The fixture points the program folder at a
 * temporary directory and selects the default skin there, which sets the global paths that the
 * other helpers use. Picture tests write a pack and its index, then load by section name; equal
 * pixel addresses show that loads share one decoding. Threads and PackPicturePreload go through
 * the same sharing. Much of this state is global, so tests set it up or restore it themselves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>

#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "AppPaths.h"
#include "Colorref.h"
#include "PackPicturePreload.h"
#include "ProfileIni.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinWindows.h"

namespace {

// Encodes a picture of one colour in memory. PNG is lossless, so the tests can compare decoded
// pixels with the exact colour.
QByteArray PngBytes(const QColor& colour, QSize size = QSize(30, 20)) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

class SkinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = AppPaths::ProgramFolder();
    // Has to come before SetSkinFolder, which builds the global skin paths below the program
    // folder.
    AppPaths::SetProgramFolder(m_dir.path());
    QDir().mkpath(m_dir.path() + QStringLiteral("/skin/default"));
    SetSkinFolder(QStringLiteral("default"));
  }
  void TearDown() override { AppPaths::SetProgramFolder(m_previous); }

  // The current skin's pack holds these entries back to back, each under its name.
  static void WritePack(const std::vector<std::pair<QString, QByteArray>>& entries) {
    // Truncate discards the previous pack, so a test can write the same sections again with new
    // contents.
    QFile pack(g_strSkinDataPath);
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly | QIODevice::Truncate));
    qsizetype start = 0;
    for (const auto& [name, bytes] : entries) {
      ASSERT_EQ(pack.write(bytes), bytes.size());
      ProfileIni::WriteString(g_strSkinIndexPath, name, QStringLiteral("start"),
                              QString::number(start));
      // Despite its name, the offset key holds the entry's length, and start holds its position.
      // Entries of 100 and 60 bytes get start 0, offset 100 and start 100, offset 60.
      ProfileIni::WriteString(g_strSkinIndexPath, name, QStringLiteral("offset"),
                              QString::number(bytes.size()));
      start += bytes.size();
    }
  }
  static QImage Load(const QString& name) {
    return LoadImageFromPack(name, g_strSkinIndexPath, g_strSkinDataPath);
  }

  QTemporaryDir m_dir;
  QString m_previous;
};

TEST_F(SkinFiles, PathsOfTheCurrentSkin) {
  // The folder ends in a slash, so file names are appended to it directly.
  EXPECT_EQ(g_strSkinFolder, m_dir.path() + QStringLiteral("/skin/default/"));
  EXPECT_EQ(g_strSkinDataPath, g_strSkinFolder + QStringLiteral("kivdata"));
  EXPECT_EQ(g_strSkinIndexPath, g_strSkinFolder + QStringLiteral("kivindex.ini"));
}

TEST_F(SkinFiles, ColoursFromTheColourFileOrDefaults) {
  // No skincolor.ini exists yet, so this load gives the built-in defaults. The file written
  // further down replaces qcolor[3] through its key clr3.
  LoadSkinColors();
  EXPECT_EQ(g_skinColors.qcolor[1], RGB(209, 229, 255));
  EXPECT_EQ(g_skinColors.qcolor[3], RGB(239, 246, 255));
  EXPECT_EQ(g_skinColors.qcolor[21], RGB(83, 193, 249));
  EXPECT_EQ(g_skinColors.tab[3], RGB(89, 94, 98));
  EXPECT_EQ(g_skinColors.tabBack, RGB(222, 235, 243));
  ProfileIni::WriteString(g_strSkinFolder + QStringLiteral("skincolor.ini"),
                          QStringLiteral("qcolor"), QStringLiteral("clr3"),
                          QStringLiteral("1,2,3"));
  LoadSkinColors();
  EXPECT_EQ(g_skinColors.qcolor[3], RGB(1, 2, 3));
  // The file has no clr99, so the colour comes from the default text in the last argument.
  EXPECT_EQ(
      GetSkinColorValue(QStringLiteral("qcolor"), QStringLiteral("clr99"), QStringLiteral("4,5,6")),
      RGB(4, 5, 6));
}

TEST_F(SkinFiles, TintFromTheSkinName) {
  // Without a skin.ini the tint is 0.
  LoadSkinTint();
  EXPECT_EQ(g_nSkinTint, 0);
  const QString ini = m_dir.path() + QStringLiteral("/skin/skin.ini");
  struct Case {
    const char* name;
    int tint;
  };
  // The mixed spellings show that case does not matter here. Blue comes right after PURPLE, so its
  // 0 must be written and not left over from the 3 before.
  for (const Case& c : {Case{"Green", 1}, Case{"pink", 2}, Case{"PURPLE", 3}, Case{"blue", 0}}) {
    ProfileIni::WriteString(ini, QStringLiteral("SKINSET"), QStringLiteral("vantorixq"),
                            QString::fromLatin1(c.name));
    LoadSkinTint();
    EXPECT_EQ(g_nSkinTint, c.tint) << c.name;
  }
}

TEST(SkinCss, ByName) {
  // The CSS is compared as a whole string, so this run of tabs and spaces between the rules has to
  // match exactly.
  const QString t = QStringLiteral("\t\t\t\t\t\t   ");
  const QString expected = QStringLiteral("html {") + t +
                           QStringLiteral("scrollbar-face-color: #d3dee4;") + t +
                           QStringLiteral("scrollbar-highlight-color: #d3dee4;") + t +
                           QStringLiteral("scrollbar-shadow-color: #d3dde3;") + t +
                           QStringLiteral("scrollbar-3dlight-color: #d3dee4;") + t +
                           QStringLiteral("scrollbar-arrow-color: #ffffff;") + t +
                           QStringLiteral("scrollbar-track-color: #ffffff;") + t +
                           QStringLiteral("scrollbar-darkshadow-color:#d3dee4;") + t +
                           QStringLiteral("overflow-x: hidden;") + t +
                           QStringLiteral("overflow-y: auto;") + t + QStringLiteral("}");
  EXPECT_EQ(GetScrollbarCss(QString()), expected);
  const QString green = GetScrollbarCss(QStringLiteral("green"));
  EXPECT_TRUE(green.contains(QStringLiteral("scrollbar-shadow-color: #c9e7bc;")));
  EXPECT_FALSE(green.contains(QStringLiteral("d3d")));
  // Unlike the tint, the name is matched with its case: green selects the green set, while Green
  // falls back to the default colours.
  EXPECT_TRUE(GetScrollbarCss(QStringLiteral("Green")).contains(QStringLiteral("d3dee4")));
}

TEST_F(SkinFiles, EmptyIndexEntryDoesNotOpenThePack) {
  // No pack file at all: a zero length gives nothing without trying to open it.
  ProfileIni::WriteString(g_strSkinIndexPath, QStringLiteral("a.png"), QStringLiteral("offset"),
                          QStringLiteral("0"));
  EXPECT_FALSE(ReadPackEntry(QStringLiteral("a.png"), g_strSkinIndexPath, g_strSkinDataPath));
  EXPECT_TRUE(
      LoadImageFromPack(QStringLiteral("a.png"), g_strSkinIndexPath, g_strSkinDataPath).isNull());
  EXPECT_TRUE(
      ExtractIconFromPack(QStringLiteral("a.png"), g_strSkinIndexPath, g_strSkinDataPath).isNull());
}

TEST_F(SkinFiles, APackPictureIsDecodedOnceAndSharedUntilAHolderPaintsOnIt) {
  // Two pictures in the pack, each under its own name.
  const auto writePack = [](const QByteArray& first, const QByteArray& second) {
    WritePack({{QStringLiteral("a.png"), first}, {QStringLiteral("b.png"), second}});
  };
  const auto load = [](const char* name) { return Load(QString::fromLatin1(name)); };
  writePack(PngBytes(Qt::red), PngBytes(Qt::blue));
  // Not const, because this holder is painted on below.
  QImage first = load("a.png");
  const QImage second = load("a.png");
  ASSERT_FALSE(first.isNull());
  // The same address means the same pixel buffer, not just equal pictures. constBits must be used
  // for this, since bits() would detach the image and give it a buffer of its own.
  EXPECT_EQ(first.constBits(), second.constBits());
  EXPECT_NE(load("b.png").constBits(), first.constBits());
  EXPECT_EQ(load("b.png").pixelColor(3, 3), QColor(Qt::blue));
  // A holder that paints on its copy paints on its own pixels.
  first.fill(Qt::green);
  EXPECT_EQ(second.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(load("a.png").pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(load("a.png").constBits(), second.constBits());
  // The same place of a pack written again gives the new picture, never the old one.
  writePack(PngBytes(Qt::yellow), PngBytes(Qt::blue));
  // a.png starts at 0 in both packs, so name and position alone cannot tell the new picture from
  // the old one.
  EXPECT_EQ(load("a.png").pixelColor(3, 3), QColor(Qt::yellow));
  // An image already handed out keeps its pixels alive, whatever is written to the pack later.
  EXPECT_EQ(second.pixelColor(3, 3), QColor(Qt::red));
}

// Threads loading the same pictures at the same moment all get the one shared decoding; an
// entry that is no picture gives a null picture to each of them and to every later load (a
// failed decoding leaves no load waiting for it).
TEST_F(SkinFiles, LoadsOfOnePictureOnSeveralThreadsAtOnceShareOneDecoding) {
  const QByteArray large = PngBytes(Qt::darkCyan, QSize(1200, 900));
  // The two bad entries fail at different points: a third of a PNG still has a valid signature but
  // lacks pixel data, while plain text fails at the signature.
  WritePack({{QStringLiteral("large.png"), large},
             {QStringLiteral("broken.png"), large.left(large.size() / 3)},
             {QStringLiteral("none.png"), QByteArray("not a picture")}});
  constexpr int kThreads = 8;
  // Sized before the threads start, so each one assigns to its own element and the vector never
  // reallocates under them.
  std::vector<QImage> pictures(kThreads);
  std::vector<bool> brokenNull(kThreads), noneNull(kThreads);
  std::latch ready(kThreads);
  {
    // A jthread joins in its destructor, so the closing brace of this block is where all results
    // are complete; the checks must stay after it.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        // Holds each thread until all eight have arrived, so that their loads of the large picture
        // overlap.
        ready.arrive_and_wait();
        pictures[i] = Load(QStringLiteral("large.png"));
        brokenNull[i] = Load(QStringLiteral("broken.png")).isNull();
        noneNull[i] = Load(QStringLiteral("none.png")).isNull();
      });
    }
  }
  // Decoded apart from the pack as a reference. Comparing images checks the pixels, while
  // comparing constBits checks that the threads hold one buffer.
  const QImage plain = QImage::fromData(large);
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pictures[i], plain);
    EXPECT_EQ(pictures[i].constBits(), pictures[0].constBits());
    EXPECT_TRUE(brokenNull[i]);
    EXPECT_TRUE(noneNull[i]);
  }
  // If a failed decoding stayed marked as under way, this load would wait for it without end.
  EXPECT_TRUE(Load(QStringLiteral("none.png")).isNull());
  EXPECT_EQ(Load(QStringLiteral("large.png")).constBits(), pictures[0].constBits());
}

// A preload decodes each listed picture once; the window's own loads afterwards share those
// decodings; a section missing from the index or holding no picture gives a null picture.
TEST_F(SkinFiles, APreloadsPicturesAreTheOnesTheWindowsLoadsShare) {
  WritePack({{QStringLiteral("a.png"), PngBytes(Qt::red)},
             {QStringLiteral("b.png"), PngBytes(Qt::blue, QSize(40, 10))},
             {QStringLiteral("c.png"), PngBytes(Qt::green, QSize(5, 50))},
             {QStringLiteral("none.png"), QByteArray("not a picture")}});
  // The missing and the broken section stand between good ones, so a skipped entry would shift the
  // later results. The order matters because held is matched to sections by index.
  const std::vector<QString> sections{QStringLiteral("a.png"), QStringLiteral("missing.png"),
                                      QStringLiteral("b.png"), QStringLiteral("none.png"),
                                      QStringLiteral("c.png")};
  const struct {
    QColor colour;  // invalid: a null picture
    QSize size;
  } expected[] = {{Qt::red, {30, 20}}, {}, {Qt::blue, {40, 10}}, {}, {Qt::green, {5, 50}}};
  PackPicturePreload preload(sections, g_strSkinIndexPath, g_strSkinDataPath);
  // A reference into the preload's results, so preload has to outlive the loop below.
  const std::vector<QImage>& held = preload.Finished();
  ASSERT_EQ(held.size(), sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(sections[i].toStdString());
    const QImage loaded = Load(sections[i]);
    if (!expected[i].colour.isValid()) {
      EXPECT_TRUE(held[i].isNull());
      EXPECT_TRUE(loaded.isNull());
      continue;
    }
    // The three good pictures differ in size as well as colour, so a result in the wrong slot is
    // noticed. Pixel (2, 2) lies inside even the one that is 5 wide.
    EXPECT_EQ(held[i].size(), expected[i].size);
    EXPECT_EQ(held[i].pixelColor(2, 2), expected[i].colour);
    EXPECT_EQ(loaded.constBits(), held[i].constBits());
  }
  // A preload that ends before its worker is through stops it and lets its pictures go.
  { PackPicturePreload ended(sections, g_strSkinIndexPath, g_strSkinDataPath); }
}

TEST(SkinWindowList, RegisterAndUnregister) {
  // The list is global, so it is put back at the end for whatever else uses it.
  const std::vector<HWND> saved = g_skinWindows;
  g_skinWindows.clear();
  RegisterSkinWindow(HWND{7});
  RegisterSkinWindow(HWND{8});
  RegisterSkinWindow(HWND{7});
  UnregisterSkinWindow(HWND{99});  // never registered: unchanged
  // Registering 7 twice keeps two entries, so each registration needs its own unregistration.
  // Removing the first occurrence then leaves 8, 7 and not 7, 8.
  EXPECT_EQ(g_skinWindows, (std::vector<HWND>{HWND{7}, HWND{8}, HWND{7}}));
  UnregisterSkinWindow(HWND{7});  // the first occurrence only
  EXPECT_EQ(g_skinWindows, (std::vector<HWND>{HWND{8}, HWND{7}}));
  NotifySkinChanged();  // handles of no live window: nothing is posted, nothing breaks
  g_skinWindows = saved;
}

TEST(SharedFontsTest, FacesAndSizes) {
  CreateSharedFonts();
  EXPECT_EQ(SharedFont(0).pixelSize(), 12);
  EXPECT_EQ(SharedFont(0).weight(), QFont::DemiBold);
  EXPECT_EQ(SharedFont(2).weight(), QFont::Normal);
  EXPECT_EQ(SharedFont(4).pixelSize(), 15);
  EXPECT_EQ(SharedFont(1).family(), QStringLiteral("Tahoma"));
  // The Windows faces map to installed fonts.
  EXPECT_TRUE(QFont::substitutes(QStringLiteral("宋体"))
                  .contains(QStringLiteral("WenQuanYi Zen Hei"), Qt::CaseInsensitive));
  const QFont song = MakeSkinFont(12, 400, true, QStringLiteral("宋体"));
  EXPECT_TRUE(song.underline());
  // QFont::family returns the name that was asked for, while QFontInfo reports the font actually
  // matched. This check and the loop below therefore need WenQuanYi Zen Hei to be installed.
  EXPECT_EQ(QFontInfo(song).family(), QStringLiteral("WenQuanYi Zen Hei"));
  // The Latin faces take the same letters as the CJK ones.
  for (const char* face : {"Tahoma", "Arial", "微软雅黑"}) {
    EXPECT_EQ(QFontInfo(MakeSkinFont(15, 400, false, QString::fromUtf8(face))).family(),
              QStringLiteral("WenQuanYi Zen Hei"))
        << face;
  }
}

}  // namespace
