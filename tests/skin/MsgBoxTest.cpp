// The message box: its layout rules by table, and the box itself driven by clicks and keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <set>

#include "GeneratedSkin.h"
#include "MsgBoxDlg.h"
#include "MsgBoxLayout.h"
#include "MsgBoxMainWindowCalls.h"
#include "SharedFonts.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

QFontMetrics Metrics() {
  return QFontMetrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
}

struct ButtonCase {
  int buttons;
  bool firstDefault;
  bool yesNo;
  std::vector<std::tuple<int, int, int, const char*>> shown;  // id, x from the right, width, text
  int focus;
};

}  // namespace

TEST(MsgBoxLayout, ButtonSets) {
  const int w = 360, h = 136;
  const std::vector<ButtonCase> cases = {
      {0, true, false, {{1, 94, 74, "确定"}}, 1},
      {1, true, false, {{1, 178, 74, "确定"}, {3, 94, 74, "取消"}}, 1},
      {1, false, false, {{1, 178, 74, "确定"}, {3, 94, 74, "取消"}}, 3},
      {3, true, false, {{1, 262, 74, "是"}, {2, 178, 74, "否"}, {3, 94, 74, "取消"}}, 1},
      {3, false, false, {{1, 262, 74, "是"}, {2, 178, 74, "否"}, {3, 94, 74, "取消"}}, 2},
      {7, true, false, {{1, 94, 74, "完成"}}, 1},
      {8, false, false, {{1, 178, 74, "切换"}, {3, 94, 74, "忽略"}}, 3},
      {1, true, true, {{1, 178, 74, "是"}, {3, 94, 74, "否"}}, 1},
      {8, true, true, {{1, 178, 74, "是"}, {3, 94, 74, "否"}}, 1},
  };
  for (const ButtonCase& c : cases) {
    const MsgBoxButtonBar bar =
        LayoutMsgBoxButtons(c.buttons, c.yesNo, c.firstDefault, false, false, false, 0, 0, w, h);
    std::set<int> expectedIds;
    for (const auto& [id, fromRight, width, text] : c.shown) {
      expectedIds.insert(id);
      const MsgBoxButton& b = bar.elements[size_t(id)];
      EXPECT_TRUE(b.visible) << c.buttons << " id " << id;
      EXPECT_EQ(b.rect, QRect(w - fromRight, h - 42, width, 27)) << c.buttons << " id " << id;
      EXPECT_EQ(b.text, QString::fromUtf8(text)) << c.buttons << " id " << id;
    }
    for (int id : {1, 2, 3, 7, 8}) {
      if (!expectedIds.count(id)) {
        EXPECT_FALSE(bar.elements[size_t(id)].visible) << c.buttons << " id " << id;
      }
    }
    EXPECT_EQ(bar.focusId, c.focus) << c.buttons;
    EXPECT_EQ(bar.elements[kMsgBoxClose].rect, QRect(w - 40, 0, 40, 40));
  }
  const MsgBoxButtonBar relogin =
      LayoutMsgBoxButtons(0, false, true, true, false, false, 0, 0, w, h);
  EXPECT_EQ(relogin.elements[kMsgBoxRelogin].rect, QRect(w - 178, h - 42, 74, 27));
  const MsgBoxButtonBar block =
      LayoutMsgBoxButtons(1, false, true, false, true, false, 0, 0, 320, 190);
  EXPECT_EQ(block.elements[kMsgBoxBlockList].rect, QRect(20, 148, 100, 27));
}

TEST(MsgBoxLayout, ResultCodes) {
  const int table[][3] = {
      // set, element, result
      {0, 1, 1}, {1, 1, 1}, {7, 1, 1}, {8, 1, 1}, {3, 1, 6},  {3, 2, 7},  {1, 3, 2},
      {3, 3, 2}, {0, 4, 2}, {0, 6, 1}, {0, 7, 1}, {0, 8, -1}, {0, 5, -1},
  };
  for (const auto& row : table)
    EXPECT_EQ(MsgBoxResultOf(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
}

TEST(MsgBoxLayout, WrappingAndSize) {
  const QFontMetrics m = Metrics();
  // Five paragraphs: list layout 360 x (16 x 5 + 120).
  MsgBoxTextLayout five = LayoutMsgBoxText(QStringLiteral("a\nb\nc\nd\ne"), 0, false, false, m);
  EXPECT_EQ(five.lines.size(), 5);
  EXPECT_EQ(QSize(five.width, five.height), QSize(360, 200));
  // A trailing "\n" adds no line.
  EXPECT_EQ(LayoutMsgBoxText(QStringLiteral("a\n"), 0, false, false, m).lines.size(), 1);
  // Exactly one wrap width of characters followed by "。": the mark joins the line before.
  QString full;
  while (m.horizontalAdvance(full + u'字') <= 310)
    full += u'字';
  const MsgBoxTextLayout joined = LayoutMsgBoxText(full + QStringLiteral("。"), 0, false, false, m);
  ASSERT_EQ(joined.lines.size(), 1);
  EXPECT_TRUE(joined.lines[0].endsWith(u'。'));
  // Sizes of the other layouts.
  MsgBoxTextLayout icon = LayoutMsgBoxText(QStringLiteral("x"), 2, true, false, m);
  EXPECT_EQ(icon.layout, kMsgBoxIconLayout);
  EXPECT_EQ(QSize(icon.width, icon.height), QSize(370, 190));
  MsgBoxTextLayout block = LayoutMsgBoxText(QStringLiteral("x"), 0, true, false, m);
  EXPECT_EQ(QSize(block.width, block.height), QSize(320, 190));
  EXPECT_EQ(LayoutMsgBoxText(QStringLiteral("x"), 0, false, true, m).height, 180);
}

TEST(MsgBoxLayout, TextRectangles) {
  const int w = 370;
  EXPECT_EQ(MsgBoxTextRects(5, 1, 370, w), std::vector<QRect>{QRect(82, 75, w - 83, 16)});
  const std::vector<QRect> six = MsgBoxTextRects(5, 6, 370, w);
  ASSERT_EQ(six.size(), 4u);  // lines after the fourth are not drawn
  EXPECT_EQ(six[0].top(), 50);
  EXPECT_EQ(six[3].top(), 104);
  EXPECT_EQ(six[3].right(), w - 36);  // narrower than the others
  EXPECT_EQ(six[2].right(), w - 16);
  EXPECT_EQ(MsgBoxTextRects(5, 4, 370, w)[3].right(), w - 16);
  const std::vector<QRect> list = MsgBoxTextRects(0, 3, 360, 360);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2], QRect(QPoint(20, 91), QPoint(344, 106)));
}

namespace {

// Runs the box modally and drives it once it is shown; returns the result.
INT_PTR RunBox(CMsgBoxDlg& box, const std::function<void(CMsgBoxDlg&)>& drive) {
  QTimer::singleShot(0, &box, [&] {
    ShowActive(&box, box.pos().isNull() ? QPoint(100, 100) : box.pos());
    // Keys go to the focused widget: drive the box once it is active and holds the focus.
    EXPECT_TRUE(WaitUntil([&] {
      return QApplication::activeWindow() == &box && box.isAncestorOf(QApplication::focusWidget());
    }));
    ProcessEvents();
    drive(box);
  });
  return box.DoModal();
}

QPoint Centre(const CExControl& c) {
  return c.ClientRect().center();
}

// The box with its hover timer at hand, so that a test fires it at the moment it chooses.
class TimedMsgBox : public CMsgBoxDlg {
 public:
  using CMsgBoxDlg::CMsgBoxDlg;
  void FireHoverTimer() { OnTimer(kHoverTimer); }
};

void Click(CMsgBoxDlg& box, const CExControl& c) {
  MoveMouse(&box, Centre(c));
  PressMouse(&box, Centre(c));
  ReleaseMouse(&box, Centre(c));
}

}  // namespace

TEST(MsgBoxDlg, EveryButtonSetReturnsItsCodes) {
  GeneratedSkin skin;
  struct Run {
    int buttons;
    bool firstDefault;
    int element;  // clicked; 0 = Enter, -1 = Escape
    INT_PTR result;
    const char* screenshot;
  };
  const Run runs[] = {
      {0, true, 1, 1, "msgbox-set0"}, {1, true, 1, 1, "msgbox-set1"}, {1, false, 3, 2, nullptr},
      {3, true, 1, 6, "msgbox-set3"}, {3, true, 2, 7, nullptr},       {3, true, 3, 2, nullptr},
      {7, true, 1, 1, "msgbox-set7"}, {8, true, 3, 2, "msgbox-set8"}, {1, true, 4, 2, nullptr},
      {1, true, -1, 2, nullptr},      {1, true, 0, 1, nullptr},       {1, false, 0, 2, nullptr},
  };
  for (const Run& run : runs) {
    CMsgBoxDlg box(nullptr, QStringLiteral("确定要删除这条记录吗？\n删除后不能恢复。"), QString(),
                   run.buttons, run.firstDefault);
    box.m_nLayout = 1;
    box.m_nIcon = 1;
    QImage shot;
    const INT_PTR result = RunBox(box, [&](CMsgBoxDlg& b) {
      shot = Grab(&b);
      if (run.element > 0) {
        Click(b, *std::array<CExControl*, 5>{nullptr, &b.m_btnFirst, &b.m_btnSecond, &b.m_btnThird,
                                             &b.m_btnClose}[size_t(run.element)]);
      } else {
        PressKey(&b, run.element == 0 ? Qt::Key_Return : Qt::Key_Escape);
      }
    });
    EXPECT_EQ(result, run.result) << run.buttons << " element " << run.element;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("提示"));
    if (run.screenshot) {
      SaveScreenshot(shot, QString::fromLatin1(run.screenshot));
      // The button bar is filled with clr20 and a button stands on it.
      EXPECT_EQ(QColor(shot.pixel(5, shot.height() - 10)), ColorFromRef(g_skinColors.qcolor[20]));
      const QRect first = box.m_btnFirst.ClientRect();
      EXPECT_NE(QColor(shot.pixel(first.left() + 1, first.center().y())),
                ColorFromRef(g_skinColors.qcolor[20]));
    }
  }
}

TEST(MsgBoxDlg, ShowMsgBoxUsesTheIconLayoutAndRelogin) {
  GeneratedSkin skin;
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = dynamic_cast<CMsgBoxDlg*>(w);
      if (!box || !box->isVisible()) continue;
      EXPECT_EQ(box->size(), QSize(370, 190));
      EXPECT_FALSE(box->m_bAutoSize);
      const QImage shot = Grab(box);
      // The icon (a disc of the accent colour) sits at (30, 58).
      EXPECT_NE(QColor(shot.pixel(35, 80)), QColor(Qt::white));
      SaveScreenshot(shot, QStringLiteral("msgbox-icon-layout"));
      PressKey(box, Qt::Key_Escape);
    }
  });
  EXPECT_EQ(
      ShowMsgBox(nullptr, QStringLiteral("网络连接已断开。"), 0, QStringLiteral("标题"), 1, 1, 101),
      2);

  CMsgBoxDlg relogin(nullptr, QStringLiteral("您被迫下线。"), QStringLiteral("下线通知"), 0, true);
  relogin.m_bRelogin = true;
  const INT_PTR result = RunBox(relogin, [](CMsgBoxDlg& b) {
    EXPECT_TRUE(b.m_btnRelogin.m_bVisible);
    Click(b, b.m_btnRelogin);
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(relogin.m_bReloginChosen);
  EXPECT_EQ(relogin.windowTitle(), QStringLiteral("下线通知"));
}

namespace {

// Records the settings pages the box asks the main window to open; registered for its lifetime.
class RecordingSetupPages : public MsgBoxMainWindowCalls {
 public:
  RecordingSetupPages() { Register(this); }
  ~RecordingSetupPages() override { Register(nullptr); }
  void OpenPersonalSetupPage(int page) override { opened.push_back(u"personal %1"_qs.arg(page)); }
  void OpenSystemSetupPage(int page) override { opened.push_back(u"system %1"_qs.arg(page)); }
  QStringList opened;
};

}  // namespace

TEST(MsgBoxDlg, TheLinkAndTheBlockListButtonOpenTheirSettingsPages) {
  GeneratedSkin skin;
  RecordingSetupPages pages;
  // The forced-offline notice: the link opens the password page and ends the box.
  CMsgBoxDlg offline(nullptr, QStringLiteral("您被迫下线。"), QString(), 0, true);
  offline.m_nOfflineNotice = 1;
  EXPECT_EQ(RunBox(offline, [](CMsgBoxDlg& b) { Click(b, b.m_lnkPassword); }), 1);
  EXPECT_EQ(pages.opened, QStringList{u"personal 4"_qs});

  // The block-list box: its button opens the block-list page and keeps the box open.
  CMsgBoxDlg block(nullptr, QStringLiteral("已屏蔽该联系人的消息。"), QString(), 1, true);
  block.m_bBlockList = true;
  const INT_PTR result = RunBox(block, [&](CMsgBoxDlg& b) {
    Click(b, b.m_btnBlockList);
    EXPECT_TRUE(WaitUntil([&] { return pages.opened.size() == 2; }));
    EXPECT_EQ(pages.opened, (QStringList{u"personal 4"_qs, u"system 2"_qs}));
    EXPECT_TRUE(b.isVisible());
    PressKey(&b, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
}

TEST(MsgBoxDlg, TabMovesTheFocusMarkAndEnterPressesIt) {
  GeneratedSkin skin;
  CMsgBoxDlg box(nullptr, QStringLiteral("保存更改？"), QString(), 3, true);
  const INT_PTR result = RunBox(box, [](CMsgBoxDlg& b) {
    EXPECT_TRUE(b.m_btnFirst.m_bFocusMark);
    PressKey(&b, Qt::Key_Tab);
    ProcessEvents();
    EXPECT_TRUE(b.m_btnSecond.m_bFocusMark);
    PressKey(&b, Qt::Key_Return);
  });
  EXPECT_EQ(result, 7);
}

// The window system hands the activation over whenever it likes: before or after the box
// appears, to the box or to another window first. The hover timer may fire at any of these
// moments; Enter still presses the box's default button.
TEST(MsgBoxDlg, TheDefaultButtonOutlivesTheHoverTimerAtEveryActivationMoment) {
  GeneratedSkin skin;
  QWidget other;
  other.resize(120, 80);
  ShowActive(&other, QPoint(500, 100));
  TimedMsgBox box(nullptr, QStringLiteral("确定要删除这条记录吗？"), QString(), 1, false);
  const INT_PTR result = RunBox(box, [&](CMsgBoxDlg&) {
    // Active, with the keyboard focus in the box.
    box.FireHoverTimer();
    EXPECT_TRUE(box.m_btnThird.m_bFocusMark);
    // Another window takes the activation; the timer fires meanwhile.
    other.activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &other; }));
    box.FireHoverTimer();
    EXPECT_TRUE(box.m_btnThird.m_bFocusMark);
    // The activation comes back.
    box.activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &box; }));
    box.FireHoverTimer();
    EXPECT_TRUE(box.m_btnThird.m_bFocusMark);
    PressKey(&box, Qt::Key_Return);
  });
  EXPECT_EQ(result, 2);
}
