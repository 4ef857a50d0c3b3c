// Skin pictures from the pack, the per-dialog cache and the skin-change broadcast.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "ExDialog.h"
#include "ProfileIni.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "SkinWindows.h"
#include "TenSileDialog.h"
#include "TestSupport.h"

namespace {

// A single flat colour lets a test identify a picture by any one pixel inside it.
QImage Solid(const QColor& colour, int w = 20, int h = 10) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A dialog that shows one packed picture and counts its skin loads.
template <typename Base>
class CPictureDlg : public Base {
 public:
  CPictureDlg() { this->resize(60, 40); }
  // Tells a real reload through LoadSkin from a repaint that merely shows the old picture.
  int m_loads = 0;
  CExControl m_picture;

 protected:
  // The control is set up and added before LoadSkin gives it its picture. The base class runs
  // first.
  bool OnInitDialog() override {
    Base::OnInitDialog();
    m_picture.m_nKind = CExControl::kPicture;
    m_picture.m_nX = 5;
    m_picture.m_nY = 5;
    this->AddControl(1, &m_picture);
    LoadSkin();
    return true;
  }
  void LoadSkin() override {
    ++m_loads;
    // Loading a name again replaces the cached picture and frees the old one, so the control must
    // be given the new pointer on every load.
    m_picture.SetImage(this->LoadSkinImage(QStringLiteral("face.png")), 1);
  }
  void DrawDialog(QPainter* dc) override {
    dc->fillRect(this->rect(), Qt::white);
    this->DrawControls(dc);
  }
};

TEST(SkinImages, LoadFindAndReplace) {
  TestSkin skin;
  skin.AddPacked(QStringLiteral("face.png"), Solid(Qt::red));
  CPictureDlg<CExDialog> dlg;
  // The dialog has no window yet: loading and finding need only the object and the skin paths.
  QImage* first = dlg.LoadSkinImage(QStringLiteral("face.png"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(dlg.FindSkinImage(QStringLiteral("face.png")), first);
  // The kind is part of the lookup, so a picture loaded in the normal mode is not found as a
  // bitmap.
  EXPECT_EQ(dlg.FindSkinImage(QStringLiteral("face.png"), true), nullptr);  // not a bitmap
  // From here on the first pointer may only be compared, not read, because this load frees its
  // picture.
  QImage* second = dlg.LoadSkinImage(QStringLiteral("face.png"));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);  // a fresh picture; the first one is freed
  EXPECT_EQ(dlg.FindSkinImage(QStringLiteral("face.png")), second);
  // A name the index does not know: null, and no entry.
  EXPECT_EQ(dlg.LoadSkinImage(QStringLiteral("missing.png")), nullptr);
  EXPECT_EQ(dlg.FindSkinImage(QStringLiteral("missing.png")), nullptr);
  // The second load replaced its entry and the failed one added none, so one entry remains.
  EXPECT_EQ(dlg.m_mapSkinImages.Size(), 1u);
  // Bitmap mode from the pack.
  EXPECT_NE(dlg.LoadSkinImage(QStringLiteral("face.png"), true), nullptr);
  EXPECT_NE(dlg.FindSkinImage(QStringLiteral("face.png"), true), nullptr);
}

TEST(SkinImages, MissingStartReadsFromByteOne) {
  TestSkin skin;
  // The filler byte moves the picture to offset 1. With the start key deleted below, the picture
  // decodes only if the missing value is taken as 1; a default of 0 would begin at the filler.
  skin.AppendToPack(QByteArray(1, 'x'));
  skin.AddPacked(QStringLiteral("face.png"), Solid(Qt::blue));  // written at byte 1
  ProfileIni::DeleteKey(skin.Folder() + QStringLiteral("/kivindex.ini"), QStringLiteral("face.png"),
                        QStringLiteral("start"));
  const QImage image =
      LoadImageFromPack(QStringLiteral("face.png"), g_strSkinIndexPath, g_strSkinDataPath);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(SkinImages, DamagedIndexIsRefused) {
  TestSkin skin;
  skin.AddPacked(QStringLiteral("face.png"), Solid(Qt::red));
  // Taken after the picture is written, so that the cases can sit exactly on the pack's end: start
  // 0 with length size + 1 is one byte too long, and a start equal to size leaves nothing to read.
  const qint64 size = QFileInfo(g_strSkinDataPath).size();
  struct Case {
    const char* name;
    QString start, length;
  };
  const std::vector<Case> cases = {
      {"length past the end", QStringLiteral("0"), QString::number(size + 1)},
      {"start past the end", QString::number(size), QStringLiteral("10")},
      {"negative start", QStringLiteral("-5"), QStringLiteral("10")},
      {"negative length", QStringLiteral("0"), QStringLiteral("-1")},
      {"sum beyond 32 bits", QStringLiteral("2147483647"), QStringLiteral("2147483647")},
  };
  for (const Case& c : cases) {
    // The cases reuse one section, and both keys are written each time so that no value carries
    // over. In the last case the sum is 4294967294, which would wrap to -2 in a signed 32-bit int
    // and slip under a plain comparison with the pack size.
    skin.SetIndexValue(QStringLiteral("bad.png"), QStringLiteral("start"), c.start);
    skin.SetIndexValue(QStringLiteral("bad.png"), QStringLiteral("offset"), c.length);
    EXPECT_FALSE(ReadPackEntry(QStringLiteral("bad.png"), g_strSkinIndexPath, g_strSkinDataPath))
        << c.name;
    EXPECT_TRUE(LoadImageFromPack(QStringLiteral("bad.png"), g_strSkinIndexPath, g_strSkinDataPath)
                    .isNull())
        << c.name;
  }
  // The whole pack is still a valid range.
  skin.SetIndexValue(QStringLiteral("bad.png"), QStringLiteral("start"), QStringLiteral("0"));
  skin.SetIndexValue(QStringLiteral("bad.png"), QStringLiteral("offset"), QString::number(size));
  // The end of a range is exclusive: 0 + size equals the pack size and is accepted.
  EXPECT_TRUE(ReadPackEntry(QStringLiteral("bad.png"), g_strSkinIndexPath, g_strSkinDataPath));
  // A range of bytes that is no picture gives no image.
  skin.SetIndexValue(QStringLiteral("bad.png"), QStringLiteral("offset"), QStringLiteral("8"));
  // The start is still 0, so these 8 bytes lie inside the pack. The range check passes and it is
  // the decoding that fails.
  EXPECT_TRUE(
      LoadImageFromPack(QStringLiteral("bad.png"), g_strSkinIndexPath, g_strSkinDataPath).isNull());
}

TEST(SkinImages, MissingPackGivesNothing) {
  TestSkin skin;
  // Only the index is written. It promises 10 bytes that nothing has put into a pack, so the read
  // must come back empty.
  skin.SetIndexValue(QStringLiteral("face.png"), QStringLiteral("offset"), QStringLiteral("10"));
  EXPECT_FALSE(ReadPackEntry(QStringLiteral("face.png"), g_strSkinIndexPath, g_strSkinDataPath));
}

TEST(SkinImages, LooseFiles) {
  TestSkin skin;
  const QString path = skin.ProgramFolder() + QStringLiteral("/back.png");
  Solid(Qt::green, 30, 30).save(path);
  CPictureDlg<CExDialog> dlg;
  // The last argument makes the name a file path instead of a pack entry. Without bitmap mode the
  // dialog's background stays null, as checked below.
  QImage* image = dlg.LoadSkinImage(path, false, true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelColor(1, 1), QColor(Qt::green));
  EXPECT_TRUE(dlg.m_hBackground.isNull());
  // Bitmap mode from a loose file also becomes the background of a fixed dialog.
  ASSERT_NE(dlg.LoadSkinImage(path, true, true), nullptr);
  EXPECT_EQ(dlg.m_hBackground.pixelColor(1, 1), QColor(Qt::green));
  EXPECT_EQ(dlg.LoadSkinImage(skin.ProgramFolder() + QStringLiteral("/none.png"), false, true),
            nullptr);

  // A resizable dialog's background does not change (it has none).
  CPictureDlg<CTenSileDialog> resizable;
  EXPECT_NE(resizable.LoadSkinImage(path, true, true), nullptr);
  EXPECT_EQ(resizable.LoadSkinImage(skin.ProgramFolder() + QStringLiteral("/none.png"), true, true),
            nullptr);
}

TEST(SkinImages, SkinChangeRepaintsEveryRegisteredWindow) {
  TestSkin skin;
  skin.AddPacked(QStringLiteral("face.png"), Solid(Qt::red));
  CPictureDlg<CExDialog> fixed;
  CPictureDlg<CTenSileDialog> resizable;
  fixed.Create();
  resizable.Create();
  ShowActive(&fixed, QPoint(100, 100));
  ShowActive(&resizable, QPoint(300, 100));
  // The picture is 20 x 10 at (5, 5), so (10, 10) lies inside it; outside it the dialog is white.
  EXPECT_EQ(Grab(&fixed).pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(Grab(&resizable).pixelColor(10, 10), QColor(Qt::red));
  // Counted after the first paint, so that any later increase comes from the skin change.
  const int fixedLoads = fixed.m_loads, resizableLoads = resizable.m_loads;

  // The skin changes: the same name now names a blue picture.
  skin.AddPacked(QStringLiteral("face.png"), Solid(Qt::blue));
  NotifySkinChanged();
  // Every registered window receives 3028 and reloads at its next paint.
  ASSERT_TRUE(WaitUntil([&] {
    // Either state proves that the message arrived: the flag is set while the reload waits for a
    // paint, and the load count has risen if that paint has already happened. Testing the flag
    // alone could miss a window that repainted during the wait.
    return (fixed.m_bSkinChanged || fixed.m_loads > fixedLoads) &&
           (resizable.m_bSkinChanged || resizable.m_loads > resizableLoads);
  }));
  EXPECT_EQ(Grab(&fixed).pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(Grab(&resizable).pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_GT(fixed.m_loads, fixedLoads);
  EXPECT_GT(resizable.m_loads, resizableLoads);
  // The reload at paint time clears the flag, so later paints do not load the skin again.
  EXPECT_FALSE(fixed.m_bSkinChanged);
}

TEST(SkinImages, DestroyedWindowsLeaveTheSkinList) {
  // Declared outside the block because it must outlive the dialog. Afterwards it serves only as a
  // value to search for, since its window is gone.
  HWND handle{};
  {
    CPictureDlg<CExDialog> dlg;
    dlg.Create();
    handle = dlg.GetSafeHwnd();
    EXPECT_NE(std::find(g_skinWindows.begin(), g_skinWindows.end(), handle), g_skinWindows.end());
  }
  // Leaving the block destroyed the dialog, which must take its handle off the list, or a later
  // skin change would be sent to a dead window.
  EXPECT_EQ(std::find(g_skinWindows.begin(), g_skinWindows.end(), handle), g_skinWindows.end());
}

}  // namespace
