/*
 * Drives skinned dialogs with real mouse events and checks hit testing, clicks, modal results,
 * control placement and border drawing. The fixture creates and shows one resizable dialog per
 * test, and its overrides record clicks and activations for the checks. The placement tests build
 * their own dialogs and compare the resizable kind with the fixed kind, whose placement and border
 * calls take different arguments.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "Colorref.h"
#include "ExDialog.h"
#include "SkinGeometry.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TenSileDialog.h"
#include "TestSupport.h"

namespace {

// A resizable dialog with one button, one double-click button and a multi-line label.
class CResizableDlg : public CTenSileDialog {
 public:
  CResizableDlg() { resize(300, 200); }
  std::vector<int> m_clicks;
  std::vector<bool> m_activations;
  CExControl m_button, m_doubleClick, m_label;

 protected:
  bool OnInitDialog() override {
    CTenSileDialog::OnInitDialog();
    int id = 1;
    // Gives the three elements ids 1 to 3 and places them at x = 20, 100 and 180. All start as
    // push buttons; the label's kind is changed after the loop.
    for (CExControl* c : {&m_button, &m_doubleClick, &m_label}) {
      c->m_nID = id;
      c->m_nKind = CExControl::kPushButton;
      c->m_nX = 20 + (id - 1) * 80;
      c->m_nY = 50;
      c->m_nWidth = 60;
      c->m_nHeight = 24;
      AddControl(id++, c);
    }
    m_doubleClick.m_bDoubleClickPress = true;
    m_label.m_nKind = CExControl::kLabel;
    m_label.m_bMultiLine = true;
    return true;
  }
  // A plain white background replaces the skin's, with the elements drawn on top.
  void DrawDialog(QPainter* dc) override {
    dc->fillRect(rect(), Qt::white);
    DrawControls(dc);
  }
  bool OnControlClick(int id) override {
    m_clicks.push_back(id);
    return true;
  }
  void OnChildActivate(bool active) override { m_activations.push_back(active); }
};

class Resizable : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.Create();
    ShowActive(&dlg, QPoint(100, 100));
  }
  // The hit test takes screen coordinates, so the client point is mapped first and the tests can
  // use positions inside the dialog.
  int Hit(int x, int y) { return dlg.OnNcHitTest(dlg.mapToGlobal(QPoint(x, y))); }
  CResizableDlg dlg;
};

TEST_F(Resizable, FreeAreaSizesAndDrags) {
  EXPECT_EQ(Hit(2, 2), HTLEFT);
  EXPECT_EQ(Hit(8, 8), HTTOPLEFT);
  EXPECT_EQ(Hit(298, 100), HTRIGHT);
  EXPECT_EQ(Hit(150, 150), HTCAPTION);
  EXPECT_EQ(Hit(50, 60), HTCLIENT);    // over the button
  EXPECT_EQ(Hit(200, 60), HTCAPTION);  // labels are never hit in resizable dialogs
  // A fixed size switches off both sizing and dragging: the edge and the free area now count as
  // client area.
  dlg.m_bFixedSize = true;
  EXPECT_EQ(Hit(2, 2), HTCLIENT);
  EXPECT_EQ(Hit(150, 150), HTCLIENT);
}

TEST_F(Resizable, DraggingTheFreeAreaMovesTheWindow) {
  const QPoint before = dlg.pos();
  PressMouse(&dlg, QPoint(150, 150));
  MoveMouse(&dlg, QPoint(170, 160));
  // The window has moved by (20, 10) under the pointer, so the screen point that was (170, 160) in
  // the client area is (150, 150) now.
  ReleaseMouse(&dlg, QPoint(150, 150));
  EXPECT_EQ(dlg.pos(), before + QPoint(20, 10));
  // Sizing from the bottom-right corner.
  const QSize size = dlg.size();
  // Four pixels inside the corner of the 300 x 200 dialog. The pointer then travels by (10, 30),
  // which is the growth expected in the size.
  PressMouse(&dlg, QPoint(296, 196));
  MoveMouse(&dlg, QPoint(306, 226));
  ReleaseMouse(&dlg, QPoint(306, 226));
  EXPECT_EQ(dlg.size(), size + QSize(10, 30));
  EXPECT_TRUE(dlg.m_clicks.empty());
}

TEST_F(Resizable, DoubleClickPressElements) {
  // Both elements get the same sequence, in which the double click takes the place of the second
  // press. Id 1 therefore clicks once and id 2 twice.
  for (int id : {1, 2}) {
    const QPoint p = dlg.m_mapControls.at(id)->ClientRect().center();
    MoveMouse(&dlg, p);
    PressMouse(&dlg, p);
    ReleaseMouse(&dlg, p);
    DoubleClickMouse(&dlg, p);
    ReleaseMouse(&dlg, p);
    ProcessEvents();
  }
  // The double click is a second press only on the element that asks for it.
  EXPECT_EQ(dlg.m_clicks, (std::vector<int>{1, 2, 2}));
}

TEST_F(Resizable, PressSetsClickElsewhereWhateverTheElementCount) {
  // The flag is global, so it is cleared before the press and again afterwards to keep this test
  // from affecting others.
  ClickElsewhereFlag = false;
  PressMouse(&dlg, QPoint(50, 60));
  ReleaseMouse(&dlg, QPoint(50, 60));
  EXPECT_TRUE(ClickElsewhereFlag);
  ClickElsewhereFlag = false;
}

TEST_F(Resizable, ChildActivateAlwaysCallsTheHandler) {
  dlg.SendMessage(WM_CHILD_ACTIVATE, 1, 1);
  dlg.SendMessage(WM_CHILD_ACTIVATE, 0, 0);
  EXPECT_EQ(dlg.m_activations, (std::vector<bool>{true, false}));
  EXPECT_TRUE(dlg.isVisible());
}

TEST(ResizableDialog, EndDialogExAlwaysGivesTwo) {
  CResizableDlg dlg;
  dlg.m_bDisableOthers = true;
  // DoModal blocks until the dialog ends, so the call that ends it has to be queued beforehand and
  // run from the modal loop.
  QTimer::singleShot(20, &dlg, [&] { dlg.EndDialogEx(); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(SkinPlacement, BesideRules) {
  CResizableDlg resizable;
  CExControl reference, check, button;
  reference.m_nX = 10;
  reference.m_nY = 20;
  reference.m_nWidth = 60;
  reference.m_nHeight = 27;
  check.m_nKind = CExControl::kCheckBox;
  resizable.PlaceControlBesideControl(&reference, &button, 5, 30, 27);
  // The new left edge is 10 + 60 + 5 = 75, and the top is the reference's.
  EXPECT_EQ(button.ClientRect(), QRect(75, 20, 30, 27));
  resizable.PlaceControlBesideControl(&reference, &check, 5, 30, 27);
  EXPECT_EQ(check.ClientRect(), QRect(75, 21, 30, 16));  // check boxes: 16 high, 1 lower

  class CFixed : public CExDialog {};
  CFixed fixed;
  CExControl check2;
  check2.m_nKind = CExControl::kRadioButton;
  fixed.PlaceControlBesideControl(&reference, &check2, 1, 0, 4, 50, 27);  // below
  // Below the reference: 20 + 27 + 4 = 51, and one more for a radio button gives 52. The height
  // becomes 16 in place of the 27 asked for.
  EXPECT_EQ(check2.ClientRect(), QRect(10, 52, 50, 16));
  CExControl moved;
  moved.m_nWidth = 8;
  moved.m_nHeight = 9;
  fixed.PlaceControlBesideControl(&reference, &moved, 2, 3, 0);  // left of, keeps its size
  // Left of the reference: 10 - 3 - 8 = -1, so a position outside the dialog is not clamped.
  EXPECT_EQ(moved.ClientRect(), QRect(-1, 20, 8, 9));
}

TEST(SkinPlacement, WindowBorders) {
  CExDialog fixed;
  fixed.resize(100, 80);
  QWidget child(&fixed);
  child.setGeometry(20, 30, 40, 10);
  QImage canvas(100, 80, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    fixed.DrawWindowBorder(&child, &painter, 2, 3, 4, 5, RGB(255, 0, 0), RGB(0, 0, 255));
  }
  // Grown by 2 left, 3 up, 4 right and 5 down: a red frame around a blue fill.
  EXPECT_EQ(canvas.pixelColor(18, 27), QColor(Qt::red));
  // The child spans x 20 to 59 and y 30 to 39, so the frame's last pixel is at 59 + 4 = 63 and 39
  // + 5 = 44.
  EXPECT_EQ(canvas.pixelColor(63, 44), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(19, 28), QColor(Qt::blue));
  EXPECT_EQ(canvas.pixelColor(62, 43), QColor(Qt::blue));
  EXPECT_EQ(canvas.pixelColor(17, 27), QColor(Qt::white));
  EXPECT_EQ(canvas.pixelColor(64, 45), QColor(Qt::white));

  CResizableDlg resizable;
  resizable.resize(100, 80);
  QWidget other(&resizable);
  other.setGeometry(20, 30, 40, 10);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    resizable.DrawWindowBorder(&other, &painter, 2, 3, RGB(255, 0, 0), RGB(0, 0, 255));
  }
  // The child's last pixel is (59, 39), which here belongs to the fill, with the frame directly
  // outside it.
  EXPECT_EQ(canvas.pixelColor(60, 40), QColor(Qt::red));  // 1 right and down
  EXPECT_EQ(canvas.pixelColor(59, 39), QColor(Qt::blue));
  EXPECT_EQ(canvas.pixelColor(61, 41), QColor(Qt::white));
}

TEST(SkinPlacement, MaximizeFillsTheWorkArea) {
  CResizableDlg dlg;
  dlg.Create();
  dlg.MaximizeToWorkArea();
  ProcessEvents();
  EXPECT_EQ(dlg.geometry(), dlg.screen()->availableGeometry());
  dlg.setGeometry(10, 10, 200, 100);
  dlg.AdjustToWorkArea(1);  // not the maximised size type: unchanged
  EXPECT_EQ(dlg.geometry(), QRect(10, 10, 200, 100));
  dlg.AdjustToWorkArea(2);
  EXPECT_EQ(dlg.geometry(), dlg.screen()->availableGeometry());
}

}  // namespace
