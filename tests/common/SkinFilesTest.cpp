#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "Colorref.h"
#include "ProfileIni.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinWindows.h"

namespace {

class SkinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = AppPaths::ProgramFolder();
    AppPaths::SetProgramFolder(m_dir.path());
    QDir().mkpath(m_dir.path() + QStringLiteral("/skin/default"));
    SetSkinFolder(QStringLiteral("default"));
  }
  void TearDown() override { AppPaths::SetProgramFolder(m_previous); }

  QTemporaryDir m_dir;
  QString m_previous;
};

TEST_F(SkinFiles, PathsOfTheCurrentSkin) {
  EXPECT_EQ(g_strSkinFolder, m_dir.path() + QStringLiteral("/skin/default/"));
  EXPECT_EQ(g_strSkinDataPath, g_strSkinFolder + QStringLiteral("kivdata"));
  EXPECT_EQ(g_strSkinIndexPath, g_strSkinFolder + QStringLiteral("kivindex.ini"));
}

TEST_F(SkinFiles, ColoursFromTheColourFileOrDefaults) {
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
  EXPECT_EQ(
      GetSkinColorValue(QStringLiteral("qcolor"), QStringLiteral("clr99"), QStringLiteral("4,5,6")),
      RGB(4, 5, 6));
}

TEST_F(SkinFiles, TintFromTheSkinName) {
  LoadSkinTint();
  EXPECT_EQ(g_nSkinTint, 0);
  const QString ini = m_dir.path() + QStringLiteral("/skin/skin.ini");
  struct Case {
    const char* name;
    int tint;
  };
  for (const Case& c : {Case{"Green", 1}, Case{"pink", 2}, Case{"PURPLE", 3}, Case{"blue", 0}}) {
    ProfileIni::WriteString(ini, QStringLiteral("SKINSET"), QStringLiteral("vantorixq"),
                            QString::fromLatin1(c.name));
    LoadSkinTint();
    EXPECT_EQ(g_nSkinTint, c.tint) << c.name;
  }
}

TEST(SkinCss, ByName) {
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
  const auto png = [](const QColor& colour) {
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
  };
  const auto writePack = [&](const QByteArray& first, const QByteArray& second) {
    QFile pack(g_strSkinDataPath);
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(pack.write(first + second), first.size() + second.size());
    const struct {
      const char* name;
      qsizetype start;
      qsizetype length;
    } entries[] = {{"a.png", 0, first.size()}, {"b.png", first.size(), second.size()}};
    for (const auto& entry : entries) {
      ProfileIni::WriteString(g_strSkinIndexPath, QString::fromLatin1(entry.name),
                              QStringLiteral("start"), QString::number(entry.start));
      ProfileIni::WriteString(g_strSkinIndexPath, QString::fromLatin1(entry.name),
                              QStringLiteral("offset"), QString::number(entry.length));
    }
  };
  const auto load = [](const char* name) {
    return LoadImageFromPack(QString::fromLatin1(name), g_strSkinIndexPath, g_strSkinDataPath);
  };
  writePack(png(Qt::red), png(Qt::blue));
  QImage first = load("a.png");
  const QImage second = load("a.png");
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.constBits(), second.constBits());
  EXPECT_NE(load("b.png").constBits(), first.constBits());
  EXPECT_EQ(load("b.png").pixelColor(3, 3), QColor(Qt::blue));
  // A holder that paints on its copy paints on its own pixels.
  first.fill(Qt::green);
  EXPECT_EQ(second.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(load("a.png").pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(load("a.png").constBits(), second.constBits());
  // The same place of a pack written again gives the new picture, never the old one.
  writePack(png(Qt::yellow), png(Qt::blue));
  EXPECT_EQ(load("a.png").pixelColor(3, 3), QColor(Qt::yellow));
  EXPECT_EQ(second.pixelColor(3, 3), QColor(Qt::red));
}

TEST(SkinWindowList, RegisterAndUnregister) {
  const std::vector<HWND> saved = g_skinWindows;
  g_skinWindows.clear();
  RegisterSkinWindow(HWND{7});
  RegisterSkinWindow(HWND{8});
  RegisterSkinWindow(HWND{7});
  UnregisterSkinWindow(HWND{99});  // never registered: unchanged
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
  EXPECT_EQ(QFontInfo(song).family(), QStringLiteral("WenQuanYi Zen Hei"));
  // The Latin faces take the same letters as the CJK ones.
  for (const char* face : {"Tahoma", "Arial", "微软雅黑"}) {
    EXPECT_EQ(QFontInfo(MakeSkinFont(15, 400, false, QString::fromUtf8(face))).family(),
              QStringLiteral("WenQuanYi Zen Hei"))
        << face;
  }
}

}  // namespace
