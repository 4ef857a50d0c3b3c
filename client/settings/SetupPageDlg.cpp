/*
 * Runs a settings page as a child of its frame: initialisation lets the derived class create its
 * elements and then skins them, clicks end in OnElementClick, and Enter or Esc is posted to the
 * frame. Elements are reached by id through m_elements, and an unknown id makes map::at throw.
 * Painting goes from the background over the rules and box borders to the elements.
 */
#include "SetupPageDlg.h"

#include <QLineEdit>
#include <QPainter>

#include "Colorref.h"
#include "InputMessage.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

CSetupPageDlg::CSetupPageDlg(QWidget* frame, int number) : CExDialog(frame), m_number(number) {
  // Qt::Widget makes the page part of the frame's area instead of a window of its own.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
}

bool CSetupPageDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  CreateElements();
  // Has to follow CreateElements: the skin is given to the elements found in m_elements, which is
  // empty until then.
  LoadSkin();
  return true;
}

void CSetupPageDlg::AddElements(std::initializer_list<ElementPlan> plans) {
  for (const ElementPlan& plan : plans) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = plan.id;
    element->m_nKind = plan.kind;
    element->SetFont(12, 400, false, QStringLiteral("宋体"));
    element->m_strText = QString::fromUtf16(plan.text);
    element->m_clrText = element->m_clrHover = plan.colour;
    m_elements[plan.id] = element.get();
    AddControl(plan.id, std::move(element));
    PlaceControl(m_elements[plan.id], plan.place.topLeft(), plan.place.width(),
                 plan.place.height());
    // Everything but a label joins the tab order, in the sequence of the plans.
    if (plan.kind != CExControl::kLabel) AddTabStopControl(m_elements[plan.id]);
  }
}

QLineEdit* CSetupPageDlg::AddEdit(const QRect& place, int maxLength) {
  auto* edit = new QLineEdit(this);  // a child, deleted with the page
  edit->setFrame(false);
  edit->setMaxLength(maxLength);
  edit->setGeometry(place);
  FrameEdit(edit);
  return edit;
}

void CSetupPageDlg::FrameEdit(QLineEdit* edit) {
  // Kept as a QPointer, so a box deleted elsewhere turns null and DrawDialog passes over it.
  m_edits.emplace_back(edit);
}

void CSetupPageDlg::SetChecked(int id, bool checked) {
  m_elements.at(id)->SetCheckState(checked ? 1 : 0);
}

void CSetupPageDlg::SetEnabled(int id, bool enabled) {
  CExControl& element = *m_elements.at(id);
  element.m_bEnabled = enabled;
  element.Invalidate();
}

// An id that is not in the group clears the whole group.
void CSetupPageDlg::ChooseRadio(int id, std::initializer_list<int> group) {
  for (int member : group)
    SetChecked(member, member == id);
}

void CSetupPageDlg::BringForward() {
  if (m_showPage) m_showPage(m_number);
}

bool CSetupPageDlg::Refuse(const QString& text, int layout, QWidget* focus) {
  BringForward();
  SetupPrompts::Program().Tell(this, text, 0, layout);
  // The focus comes last because the frame's ShowPage puts it on the page window; set earlier, it
  // would be lost to that.
  if (focus) focus->setFocus();
  return false;
}

void CSetupPageDlg::LoadSkin() {
  const QImage* check = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_2.png"));
  // Without a button image, push buttons keep the text colour of their plan.
  for (auto& [id, element] : m_elements) {
    if (element->m_nKind == CExControl::kCheckBox || element->m_nKind == CExControl::kRadioButton) {
      element->m_pImage = element->m_nKind == CExControl::kCheckBox ? check : radio;
      element->m_nFrameCount = 4;
      element->m_nFrameWidth = element->m_nFrameHeight = 16;
    } else if (element->m_nKind == CExControl::kPushButton && button) {
      element->SetImage(button, 4);
      element->m_bAlignCenter = true;
      element->m_clrText = element->m_clrHover = g_skinColors.qcolor[9];
    }
  }
  update();
}

bool CSetupPageDlg::PreTranslateMessage(const InputMessage& msg) {
  // Posting lets the handling of this key finish before the frame reacts, which can end in the
  // frame closing. The key counts as handled even if the parent is no CWnd.
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter || msg.key == Qt::Key_Escape)) {
    if (const auto* frame = dynamic_cast<const CWnd*>(parentWidget()))
      ::PostMessage(frame->GetSafeHwnd(), WM_CONTROL_CLICK, 0, msg.key == Qt::Key_Escape ? 1 : 2);
    return true;
  }
  // Reached only by input other than Enter and Esc key presses, so a focused element never gets
  // those two.
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

bool CSetupPageDlg::OnControlClick(int id) {
  OnElementClick(id);
  update();
  return true;
}

void CSetupPageDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->setPen(ColorFromRef(g_skinColors.qcolor[11]));  // the skin's separator lines
  // The line's own x2 is ignored: the right end is width() - 10, so 417 in a page 427 wide.
  for (const QLine& line : m_rules)
    dc->drawLine(line.p1(), QPoint(width() - 10, line.y2()));
  for (const QPointer<QLineEdit>& edit : m_edits) {
    // A hidden box gets no border, so no empty frame is left in its place.
    if (!edit || !edit->isVisible()) continue;
    const COLORREF fill = edit->isEnabled() ? RGB(255, 255, 255) : g_skinColors.qcolor[19];
    const COLORREF border = edit->hasFocus() ? g_skinColors.qcolor[13] : g_skinColors.qcolor[12];
    DrawWindowBorder(edit, dc, 3, 3, 3, 3, border, fill);
  }
  DrawControls(dc);
}
