// The attachment list: the retry name of icon requests, records and their total, and rows.

#include <gtest/gtest.h>

#include <QPainter>
#include <QStyle>

#include "AnnexListCtrl.h"
#include "SkinTestSupport.h"

TEST(AnnexListCtrl, ShortIconName) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.final.docx", "final.docx"},
      {"memo.pdf", "memo.pdf"},
      {"quarterly-report.xlsx", "eport.xlsx"},
      {".bashrc", ".bashrc"},
      {"README", "README"},
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123"},   // 30
      {"abcdefghijklmnopqrstuvwxyz01234", "bcdefghijklmnopqrstuvwxyz01234"},  // 31
      {"会议纪要（最终版）.doc", "（最终版）.doc"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(ShortIconName(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(AnnexListCtrl, RecordsAndTotal) {
  CAnnexListCtrl annex;
  annex.AddItem(QStringLiteral("Plan.doc"), 100);
  annex.AddItem(QStringLiteral("budget.xls"), 250);
  EXPECT_EQ(annex.Total(), 350);
  EXPECT_TRUE(annex.FindItem(QStringLiteral("Plan.doc")));
  EXPECT_TRUE(annex.FindItem(QStringLiteral("budget.xls")));
  EXPECT_FALSE(annex.FindItem(QStringLiteral("plan.doc")));
  EXPECT_FALSE(annex.FindItem(QStringLiteral("Budget.xls")));
  EXPECT_EQ(annex.List()->count(), 0);
  // Sizes near the 32-bit limit add up without overflow.
  annex.AddItem(QStringLiteral("a.iso"), 2000000000);
  annex.AddItem(QStringLiteral("b.iso"), 2000000000);
  EXPECT_EQ(annex.Total(), 4000000350);
}

// The icon is asked for by the full path when it is longer than the name + 4, else by the
// name; without an answer by the short name; without any, the row still shows.
TEST(AnnexListCtrl, IconRequests) {
  CAnnexListCtrl annex;
  QStringList asked;
  QImage red(32, 32, QImage::Format_RGB32);
  red.fill(Qt::red);
  annex.SetIconLookup([&](const QString& file) {
    asked << file;
    return file.endsWith(QStringLiteral("final.docx")) && !file.contains(u'/')
               ? QIcon(QPixmap::fromImage(red))
               : QIcon();
  });
  annex.AddFileItem(QStringLiteral("report.final.docx"), QStringLiteral("(12KB)"),
                    QStringLiteral("/home/u/report.final.docx"));
  annex.AddFileItem(QStringLiteral("memo.pdf"), QStringLiteral("(3KB)"),
                    QStringLiteral("a/memo.pdf"));
  EXPECT_EQ(asked,
            QStringList({QStringLiteral("/home/u/report.final.docx"), QStringLiteral("final.docx"),
                         QStringLiteral("memo.pdf"), QStringLiteral("memo.pdf")}));
  ASSERT_EQ(annex.List()->count(), 2);
  EXPECT_EQ(annex.List()->item(0)->text(), QStringLiteral("report.final.docx(12KB)"));
  EXPECT_EQ(annex.List()->item(0)->icon().pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::red));
  EXPECT_EQ(annex.List()->item(1)->text(), QStringLiteral("memo.pdf(3KB)"));
  EXPECT_FALSE(annex.List()->item(1)->icon().isNull());
}

TEST(AnnexListCtrl, ThreeFilesOnScreen) {
  CAnnexListCtrl annex;
  annex.resize(390, 100);
  annex.AddFileItem(QStringLiteral("会议纪要.docx"), QStringLiteral("(24KB)"), QString());
  annex.AddFileItem(QStringLiteral("预算.xlsx"), QStringLiteral("(1.2MB)"), QString());
  annex.AddFileItem(QStringLiteral("照片.png"), QStringLiteral("(640KB)"), QString());
  ShowActive(&annex);
  const QImage image = Grab(&annex);
  ASSERT_EQ(annex.List()->count(), 3);
  QListWidget* list = annex.List();
  for (int i = 0; i < 3; ++i) {
    const QRect rect = list->visualItemRect(list->item(i));
    EXPECT_TRUE(list->viewport()->rect().contains(rect)) << i;
    EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
  }
  // Each type has the desktop's icon of its kind: three different pictures, none the
  // style's plain file.
  const QImage plain = annex.style()->standardIcon(QStyle::SP_FileIcon).pixmap(32).toImage();
  QImage icons[3];
  for (int i = 0; i < 3; ++i) {
    icons[i] = list->item(i)->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(icons[i], plain.convertToFormat(QImage::Format_ARGB32)) << i;
  }
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[1], icons[2]);
  EXPECT_NE(icons[0], icons[2]);
  // Side by side in one row, in the order added.
  EXPECT_LT(list->visualItemRect(list->item(0)).x(), list->visualItemRect(list->item(1)).x());
  EXPECT_LT(list->visualItemRect(list->item(1)).x(), list->visualItemRect(list->item(2)).x());
  SaveScreenshot(image, QStringLiteral("annex_list_three_files"));
}
