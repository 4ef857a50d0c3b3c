// The message box window's layout: the splitter's limits, the places of the frames and
// elements, the splitter drag's limits and strip, and the background's two panels; the columns
// of a waiting entry's row.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRegion>

#include <algorithm>

#include "EntryRowLayout.h"
#include "MessageBoxExLayout.h"

namespace Layout = MessageBoxExLayout;

TEST(MessageBoxLayout, TheSplitterKeepsTheListAndThePreviewWideEnough) {
  struct Case {
    QSize client;
    int splitter;
    int expected;
  };
  for (const Case c :
       {Case{{800, 510}, 300, 300}, Case{{800, 510}, 100, 240}, Case{{800, 510}, 240, 240},
        Case{{800, 510}, 545, 545},
        // Too wide for the preview: client width - 255 - 30.
        Case{{800, 510}, 546, 515}, Case{{1200, 700}, 900, 900}, Case{{1200, 700}, 946, 915}}) {
    SCOPED_TRACE(testing::Message() << c.client.width() << " " << c.splitter);
    const Layout::Geometry g = Layout::LayOut(c.client, c.splitter);
    EXPECT_EQ(g.splitter, c.expected);
    EXPECT_EQ(g.listFrame, QRect(2, 122, c.expected, c.client.height() - 124));
    EXPECT_EQ(g.previewFrame, QRect(c.expected + 6, 122, c.client.width() - c.expected - 7,
                                    c.client.height() - 123));
  }
}

TEST(MessageBoxLayout, ElementsFollowTheWidthAndTheSplitter) {
  const Layout::Geometry g = Layout::LayOut({1000, 600}, 350);
  struct Case {
    int id;
    QRect place;
  };
  for (const Case c :
       {Case{Layout::kMinimise, {880, 0, 40, 40}}, Case{Layout::kMaximise, {920, 0, 40, 40}},
        Case{Layout::kClose, {960, 0, 40, 40}}, Case{Layout::kFirstAction, {10, 85, 82, 29}},
        Case{Layout::kSecondAction, {97, 85, 82, 29}},
        Case{Layout::kThirdAction, {362, 85, 65, 29}},
        Case{Layout::kFourthAction, {432, 85, 65, 29}}, Case{Layout::kRecentTab, {1, 40, 89, 36}},
        Case{Layout::kRequestTab, {91, 40, 89, 36}}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(g.elements[static_cast<std::size_t>(c.id)], c.place);
  }
  // The empty-page texts: centred on the list, the preview's at the list text's height.
  EXPECT_EQ(g.emptyListText.size(), QSize(120, 16));
  EXPECT_LE(std::abs(g.emptyListText.center().x() - g.listFrame.center().x()), 1);
  EXPECT_LE(std::abs(g.emptyListText.center().y() - g.listFrame.center().y()), 1);
  EXPECT_EQ(g.emptyPreviewText.top(), g.emptyListText.top());
  EXPECT_LE(std::abs(g.emptyPreviewText.center().x() - g.previewFrame.center().x()), 1);
  EXPECT_EQ(g.emptyRequestText.size(), QSize(160, 16));
}

TEST(MessageBoxLayout, TheSplitterDragStopsAt240And255) {
  const Layout::Geometry g = Layout::LayOut({800, 510}, 300);
  // The list starts at 2, the preview ends before 799.
  struct Case {
    int x;
    int limited;
  };
  for (const Case c : {Case{0, 242}, Case{241, 242}, Case{242, 242}, Case{400, 400}, Case{544, 544},
                       Case{545, 544}, Case{790, 544}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Layout::LimitDrag(c.x, g.listFrame, g.previewFrame), c.limited);
  }
}

TEST(MessageBoxLayout, TheSplitterStripLiesStrictlyRightOfTheList) {
  const Layout::Geometry g = Layout::LayOut({800, 510}, 300);
  // The list's right edge is x 302 (exclusive), its rows 122 to 508.
  struct Case {
    QPoint point;
    bool inside;
  };
  for (const Case c : {Case{{302, 300}, false}, Case{{303, 300}, true}, Case{{311, 300}, true},
                       Case{{312, 300}, false}, Case{{305, 122}, false}, Case{{305, 123}, true},
                       Case{{305, 507}, true}, Case{{305, 508}, false}}) {
    SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
    EXPECT_EQ(Layout::InSplitterZone(g, c.point), c.inside);
  }
}

TEST(MessageBoxLayout, TheBackgroundPanelsCoverTheWindowOnceFromTheirColumns) {
  for (const auto& [client, splitter] :
       {std::pair{QSize(800, 510), 300}, std::pair{QSize(1280, 900), 500},
        std::pair{QSize(800, 510), 240}}) {
    SCOPED_TRACE(client.width());
    const auto pieces = Layout::BackgroundPieces(client, splitter);
    QRegion covered;
    long area = 0;
    for (const SlicePiece& piece : pieces) {
      covered += piece.dest;
      area += static_cast<long>(piece.dest.width()) * piece.dest.height();
      // Every source lies in the 800 x 510 picture, the left panel's in columns 0-320.
      EXPECT_TRUE(QRect(0, 0, 800, 510).contains(piece.src));
      if (piece.dest.left() < splitter + 12) {
        EXPECT_LE(piece.src.right(), 319);
      } else {
        EXPECT_GE(piece.src.left(), 480);
      }
    }
    EXPECT_EQ(covered, QRegion(QRect(QPoint(0, 0), client)));
    EXPECT_EQ(area, static_cast<long>(client.width()) * client.height());
  }
}

TEST(MessageBoxEntryRow, TheNameTakesTheRoomTheTimeAndTheCountLeave) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString notice = QStringLiteral("系统提示：广播消息发送失败！");
  struct Case {
    int width;
    QString name;
    QString time;
    std::int32_t count;
    bool cut;
    bool timeShown;
  };
  const int fourCharacters = metrics.horizontalAdvance(QStringLiteral("名名名名"));
  for (const Case& c :
       {// The list's default width: a long notice name beside today's time.
        Case{300, notice, QStringLiteral("08:07"), 3, false, true},
        Case{300, QStringLiteral("名42"), QStringLiteral("2013-03-05"), 1, false, true},
        Case{240, notice, QStringLiteral("2013-03-05"), 1, true, true},
        Case{240, notice, QStringLiteral("08:07"), 120, true, true},
        Case{600, notice, QStringLiteral("2013-03-05"), 9999, false, true},
        // Too narrow for four characters beside the date: the date gives way to the name.
        Case{200, notice, QStringLiteral("2013-03-05"), 1, true, false},
        Case{200, QStringLiteral("bob"), QStringLiteral("2013-03-05"), 1, false, true},
        // Narrower than the icon and the texts: the name gets no room at all.
        Case{90, notice, QStringLiteral("2013-03-05"), 1, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.time.toStdString() << " " << c.count);
    const QRect row(5, 62, c.width, 31);
    const EntryRowLayout layout = LayOutEntryRow(row, metrics, c.name, c.time, c.count);
    EXPECT_EQ(layout.icon, QRect(15, 67, 20, 20));
    EXPECT_EQ(layout.countText, QStringLiteral("(%1)").arg(c.count));
    EXPECT_EQ(layout.count.right(), row.right() - 10);
    EXPECT_GE(layout.count.width(), metrics.horizontalAdvance(layout.countText));
    EXPECT_EQ(layout.timeShown, c.timeShown);
    EXPECT_EQ(layout.time.width(), c.timeShown ? metrics.horizontalAdvance(c.time) : 0);
    EXPECT_EQ(layout.time.left() + layout.time.width() + 8, layout.count.left());
    EXPECT_EQ(layout.name.left(), row.left() + 40);
    EXPECT_GE(layout.name.width(), 0);
    if (layout.name.width() > 0) {
      EXPECT_LE(layout.name.right() + (c.timeShown ? 12 : 0), layout.time.left());
    }
    // Where the time is shown, it leaves the name four characters or all of it.
    if (c.timeShown) {
      EXPECT_GE(layout.name.width(), std::min(fourCharacters, metrics.horizontalAdvance(c.name)));
    }
    EXPECT_EQ(layout.nameCut, c.cut);
    if (c.cut) {
      EXPECT_TRUE(layout.nameText.isEmpty() || layout.nameText.endsWith(u'…'));
      EXPECT_LE(metrics.horizontalAdvance(layout.nameText), layout.name.width());
    } else {
      EXPECT_EQ(layout.nameText, c.name);
    }
    for (const QRect& r : {layout.name, layout.time, layout.count}) {
      EXPECT_EQ(r.top(), row.top());
      EXPECT_EQ(r.height(), row.height());
    }
  }
  // Counts below 100 keep the times of all rows ending at one edge.
  const QRect row(0, 0, 300, 31);
  const int edge = LayOutEntryRow(row, metrics, notice, QStringLiteral("08:07"), 1).time.right();
  EXPECT_EQ(LayOutEntryRow(row, metrics, notice, QStringLiteral("03-05"), 99).time.right(), edge);
  EXPECT_LT(LayOutEntryRow(row, metrics, notice, QStringLiteral("08:07"), 12345).time.right(),
            edge);
}
