// Child windows in the tab ring are told how the focus reached them.

#include <gtest/gtest.h>

#include <QApplication>

#include "ExDialog.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TenSileDialog.h"

namespace {

class CTabChild : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  // Without a focus policy that accepts the keyboard, the widget could not become the focus widget
  // the tests look for.
  explicit CTabChild(QWidget* parent) : CWnd(parent) { setFocusPolicy(Qt::StrongFocus); }
  std::vector<WPARAM> m_notices;

 protected:
  LRESULT OnTabFocus(WPARAM wParam, LPARAM) {
    m_notices.push_back(wParam);
    return 0;
  }
};

BEGIN_MESSAGE_MAP(CTabChild, CWnd)
ON_MESSAGE(WM_TAB_FOCUS, OnTabFocus)
END_MESSAGE_MAP()

template <typename Base>
class CRingDlg : public Base {
 public:
  CRingDlg() { this->resize(200, 100); }
  CExControl m_first, m_second;
  CTabChild* m_child = nullptr;

 protected:
  // Builds the ring first control, child window, second control. The stops are added before
  // BuildTabOrder links them, and the focus mark is set last, so Tab starts from m_first. The
  // controls sit at x = 10 and 70.
  bool OnInitDialog() override {
    Base::OnInitDialog();
    int id = 1;
    for (CExControl* c : {&m_first, &m_second}) {
      c->m_nID = id;
      c->m_nKind = CExControl::kPushButton;
      c->m_nX = 10 + (id - 1) * 60;
      c->m_nY = 10;
      c->m_nWidth = 50;
      c->m_nHeight = 24;
      this->AddControl(id++, c);
    }
    m_child = new CTabChild(this);
    m_child->setGeometry(10, 50, 80, 20);
    this->AddTabStopControl(&m_first);
    this->AddTabStopWindow(m_child);
    this->AddTabStopControl(&m_second);
    this->BuildTabOrder();
    m_first.SetFocusMark();
    return true;
  }
  // Input goes to the skin controls first; the base class sees just what they leave unhandled.
  bool PreTranslateMessage(const InputMessage& msg) override {
    return this->RouteInputToControls(msg) != 0 || Base::PreTranslateMessage(msg);
  }
};

TEST(TabFocus, FixedDialogPostsTheDirection) {
  CRingDlg<CExDialog> dlg;
  dlg.Create();
  ShowActive(&dlg);
  dlg.RestoreFocus();
  PressKey(&dlg, Qt::Key_Tab);
  ProcessEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg.m_child);
  // Once a real window takes the focus, the drawn control must give up its mark.
  EXPECT_FALSE(dlg.m_first.m_bFocusMark);
  PressKey(&dlg, Qt::Key_Tab);
  EXPECT_TRUE(dlg.m_second.m_bFocusMark);
  PressKey(&dlg, Qt::Key_Backtab, Qt::ShiftModifier);
  ProcessEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg.m_child);
  // The notice carries the direction: 0 when Tab arrived from m_first, 1 when Shift+Tab came back
  // from m_second.
  EXPECT_EQ(dlg.m_child->m_notices, (std::vector<WPARAM>{0, 1}));
  // A child's own Tab notice (3104, code 2) walks on from it.
  dlg.SendMessage(WM_CHILD_NOTIFY, 2, reinterpret_cast<LPARAM>(static_cast<QWidget*>(dlg.m_child)));
  EXPECT_TRUE(dlg.m_second.m_bFocusMark);
}

TEST(TabFocus, ResizableDialogPostsNothing) {
  CRingDlg<CTenSileDialog> dlg;
  dlg.Create();
  ShowActive(&dlg);
  dlg.RestoreFocus();
  PressKey(&dlg, Qt::Key_Tab);
  ProcessEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg.m_child);
  // The same walk through the ring, but here the child gains the focus without a notice.
  EXPECT_TRUE(dlg.m_child->m_notices.empty());
}

}  // namespace
