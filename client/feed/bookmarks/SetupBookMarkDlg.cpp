/*
 * Shows a title and two radio buttons drawn by the dialog itself, and turns the choice between
 * them into a stored setting. OnInitDialog registers the three elements before loading their
 * pictures and placing them. Choose is the one place where the choice changes: a loaded setting
 * and a click both go through it, so m_chosen and the check marks agree. A click changes nothing
 * outside the page until SaveSettings copies m_chosen into the shared UserSetup.
 */
#include "SetupBookMarkDlg.h"

#include <QPainter>

#include "Colorref.h"
#include "InputMessage.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "UserSetup.h"

CSetupBookMarkDlg::CSetupBookMarkDlg(QWidget* parent, UserSetup& setup)
    : CExDialog(parent), m_setup(setup) {
  // Qt::Widget makes the page a plain child inside its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
}

bool CSetupBookMarkDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const struct {
    Element id;
    int kind;
    const char16_t* text;
  } elements[] = {{kTitle, CExControl::kLabel, u"打开网络书签时"},
                  {kInside, CExControl::kRadioButton, u"在本软件窗口中打开"},
                  {kOutside, CExControl::kRadioButton, u"直接使用浏览器窗口打开"}};
  for (const auto& e : elements) {
    // The enum value is both the index in the array and the control's id, so place 0 stays unused.
    CExControl& element = ElementAt(e.id);
    element.m_nID = e.id;
    element.m_nKind = e.kind;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_strText = QString::fromUtf16(e.text);
    element.m_clrText = e.id == kTitle ? RGB(169, 169, 169) : RGB(68, 68, 68);
    AddControl(e.id, &element);
  }
  AddTabStopControl(&ElementAt(kInside));
  AddTabStopControl(&ElementAt(kOutside));
  LoadSkin();
  LayoutPage();
  return true;
}

void CSetupBookMarkDlg::LoadSkin() {
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (Element id : {kInside, kOutside}) {
    CExControl& option = ElementAt(id);
    option.m_pImage = radio;
    option.m_nFrameCount = 4;
    option.m_nFrameWidth = option.m_nFrameHeight = 16;
    option.m_nSrcX = option.m_nSrcY = 0;
  }
  update();
}

void CSetupBookMarkDlg::LayoutPage() {
  ElementAt(kTitle).MoveTo(QRect(5, 8, 200, 15));
  ElementAt(kInside).MoveTo(QRect(5, 38, 160, 15));
  ElementAt(kOutside).MoveTo(QRect(5, 68, 160, 15));
}

// The ids of the two radio elements equal the radio numbers, so OnControlClick can pass its id
// straight on.
void CSetupBookMarkDlg::Choose(int radio) {
  m_chosen = radio;
  ElementAt(kInside).SetCheckState(radio == 1 ? 1 : 0);
  ElementAt(kOutside).SetCheckState(radio == 2 ? 1 : 0);
  update();
}

bool CSetupBookMarkDlg::LoadSettings() {
  Choose(m_setup.openType != 0 ? 2 : 1);
  return true;
}

bool CSetupBookMarkDlg::SaveSettings() {
  // Only 0 and 1 are written back: an openType of 5 loads as radio 2 and is saved as 1.
  m_setup.openType = m_chosen == 1 ? 0 : 1;
  m_setup.WriteString(QStringLiteral("BookMark"), QStringLiteral("opentype"),
                      m_chosen == 1 ? QStringLiteral("0") : QStringLiteral("1"));
  return true;
}

bool CSetupBookMarkDlg::OnControlClick(int id) {
  if (id == kInside || id == kOutside) Choose(id);
  return true;
}

bool CSetupBookMarkDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter || msg.key == Qt::Key_Escape)) {
    // The key counts as handled even when the parent is no CWnd and nothing is posted, so the base
    // dialog does not act on it.
    if (const auto* frame = dynamic_cast<const CWnd*>(parentWidget()))
      ::PostMessage(frame->GetSafeHwnd(), kMsgSetupPageKey, 0, msg.key == Qt::Key_Escape ? 1 : 2);
    return true;
  }
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CSetupBookMarkDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->setPen(ColorFromRef(g_skinColors.qcolor[11]));  // the skin's separator lines
  dc->drawLine(95, 14, width() - 10, 14);
  DrawControls(dc);
}
