/*
 * Builds a wizard page from drawn elements kept in one map by id, and offers keys to the wizard.
 * CreatePage runs the derived BuildPage, whose Add calls go through Element to create, register
 * and style each control. AddTitle and AddChoice start from AddText and then override part of its
 * style.
 */
#include "InstallPage.h"

#include <QPainter>

#include "InstallSkin.h"
#include "VantorixInstallDlg.h"

CInstallPage::CInstallPage(CVantorixInstallDlg* wizard) : CExDialog(wizard), m_pWizard(wizard) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  // An explicit hide keeps the page from appearing together with the wizard when that is shown.
  hide();
}

void CInstallPage::CreatePage() {
  OnInitDialog();
  BuildPage();
  // This follows BuildPage because AddChoice registers its tab stops there.
  BuildTabOrder();
}

CExControl& CInstallPage::Element(int id) {
  auto& slot = m_elements[id];
  if (!slot) {
    // The control lives on the heap, so the pointer given to AddControl stays valid while the map
    // grows. An unknown id makes a new control, even when it comes from IsChecked.
    slot = std::make_unique<CExControl>();
    slot->m_nID = id;
    AddControl(id, slot.get());
  }
  return *slot;
}

bool CInstallPage::IsChecked(int id) {
  return Element(id).m_nCheck != 0;
}

void CInstallPage::SetElementText(int id, const QString& text) {
  Element(id).SetText(text);
}

CExControl& CInstallPage::AddText(int id, int x, int y, int width, const QString& text, bool grey) {
  CExControl& element = Element(id);
  element.m_nKind = CExControl::kLabel;
  element.SetFont(12, 400, false, QStringLiteral("宋体"));
  element.m_clrText = element.m_clrHover = grey ? RGB(0x77, 0x77, 0x77) : RGB(0x33, 0x33, 0x33);
  element.m_strText = text;
  element.MoveTo(QRect(x, y, width, 15));
  return element;
}

CExControl& CInstallPage::AddTitle(int id, const QString& text) {
  CExControl& title = AddText(id, 20, 18, 330, text);
  title.SetFont(12, 600, false, QStringLiteral("宋体"));
  return title;
}

CExControl& CInstallPage::AddChoice(int id, int kind, int x, int y, int width, const QString& text,
                                    bool checked) {
  CExControl& choice = AddText(id, x, y, width, text);
  choice.m_nKind = kind;
  choice.m_nHeight = 16;
  choice.SetImage(
      InstallSkin::Image(kind == CExControl::kRadioButton ? InstallSkin::Picture::Radio
                                                          : InstallSkin::Picture::Check),
      8);
  choice.m_nTextDX = 20;
  choice.m_nCheck = checked ? 1 : 0;
  choice.m_bSelected = checked;
  choice.m_nFocusStyle = 1;
  AddTabStopControl(&choice);
  return choice;
}

bool CInstallPage::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first; the wizard sees a key only when they leave it, or when
  // m_bRouteInput is false.
  if (m_bRouteInput && RouteInputToControls(msg)) {
    return true;
  }
  if (msg.message == WM_KEYDOWN && m_pWizard->HandleKey(msg.key)) {
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CInstallPage::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawControls(dc);
}
