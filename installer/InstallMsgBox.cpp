/*
 * Shows a modal message box with one or two buttons and returns a number for the answer.
 * ShowMessage builds the box and runs it; OnInitDialog places the controls, and clicks and keys
 * end in Answer, which stores the result and closes the dialog. The button set chosen by the
 * caller decides both the row of buttons and the number the first one returns.
 */
#include "InstallMsgBox.h"

#include <QPainter>

#include "InstallSkin.h"

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 170;
}  // namespace

CInstallMsgBox::CInstallMsgBox(QWidget* parent, const QString& text, const QString& caption,
                               int buttons, bool defaultFirst)
    : CExDialog(parent),
      m_strText(text),
      m_strCaption(caption),
      m_nButtons(buttons),
      m_bDefaultFirst(defaultFirst) {}

int CInstallMsgBox::ShowMessage(int buttons, QWidget* parent, const QString& text,
                                const QString& caption, bool defaultFirst) {
  CInstallMsgBox box(parent, text, caption, buttons, defaultFirst);
  box.DoModal();
  // A box that ended without an answer counts as 2, the same as Cancel.
  return box.Answer() < 0 ? 2 : box.Answer();
}

bool CInstallMsgBox::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(m_strCaption);
  // All controls are set up hidden, and the code below shows those this box needs. The loop relies
  // on the ids from kFirst to kCaption being consecutive.
  for (int id = kFirst; id <= kCaption; ++id) {
    CExControl& element = Button(id);
    element.m_nID = id;
    element.m_nKind = id == kCaption ? CExControl::kLabel : CExControl::kPushButton;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_clrText = element.m_clrHover = RGB(0x1C, 0x3D, 0x4E);
    element.m_bVisible = false;
    AddControl(id, &element);
  }
  struct Place {
    int id;
    QString text;
    int width;
    int distance;  // of the left edge from the right edge of the box
  };
  std::vector<Place> row;
  if (m_nButtons == 4) {
    row = {{kFirst, QStringLiteral("是"), 45, 120}, {kNo, QStringLiteral("否"), 45, 65}};
  } else if (m_nButtons == 1) {
    row = {{kFirst, QStringLiteral("确定"), 65, 160}, {kCancel, QStringLiteral("取消"), 65, 85}};
  } else {
    row = {{kFirst, QStringLiteral("确定"), 65, 85}};
  }
  for (const Place& place : row) {
    CExControl& button = Button(place.id);
    button.SetImage(InstallSkin::Image(InstallSkin::Picture::Button), 4);
    button.m_strText = place.text;
    button.m_bVisible = true;
    button.m_nFocusStyle = 2;
    // The distances leave a margin of 20 on the right: in the two-button confirm row the buttons
    // span 200 to 265 and 275 to 340 of the 360 pixels.
    button.MoveTo(QRect(kWidth - place.distance, kHeight - 40, place.width, 25));
    AddTabStopControl(&button);
  }
  // Comes after the row is complete, so that the order covers its buttons; the close control is
  // not a tab stop.
  BuildTabOrder();
  CExControl& close = Button(kClose);
  close.SetImage(InstallSkin::Image(InstallSkin::Picture::Close), 3);
  close.m_bVisible = true;
  close.MoveTo(QRect(kWidth - 40, 0, 40, 24));
  CExControl& caption = Button(kCaption);
  caption.m_clrText = caption.m_clrHover = RGB(0xFF, 0xFF, 0xFF);
  caption.m_strText = m_strCaption;
  caption.m_bVisible = true;
  caption.MoveTo(QRect(20, 15, kWidth - 60, 15));
  // A single button takes the mark; with two it goes to the last one unless the caller asked for
  // the first.
  Button(row.size() == 1 || m_bDefaultFirst ? kFirst : row.back().id).SetFocusMark();
  return true;
}

// The answer is stored before the dialog ends, because ShowMessage reads it once DoModal returns.
void CInstallMsgBox::Answer(int result) {
  m_nAnswer = result;
  EndDialogEx(result);
}

bool CInstallMsgBox::OnControlClick(int id) {
  if (id == kFirst) {
    // Set 4 (是 and 否) answers 6 or 7; the first button of the other sets answers 1.
    Answer(m_nButtons == 4 ? 6 : 1);
  } else if (id == kNo) {
    Answer(7);
  } else if (id == kCancel || id == kClose) {
    Answer(2);
  }
  return true;
}

bool CInstallMsgBox::PreTranslateMessage(const InputMessage& msg) {
  // Enter and Escape answer before the focus mark's own routing would take them.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    // Escape gives 2 in a yes-or-no box as well, so its callers must expect 2 besides 6 and 7.
    Answer(2);
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    OnControlClick(kFirst);
    return true;
  }
  if (RouteInputToControls(msg)) {
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CInstallMsgBox::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->fillRect(QRect(0, 0, width(), 41), QColor(0x1A, 0x4F, 0x96));
  // The band stays one pixel inside the edges, which leaves room for the border.
  dc->fillRect(QRect(1, height() - 55, width() - 2, 54), QColor(0xED, 0xED, 0xED));
  dc->setPen(QColor(0x99, 0x99, 0x99));
  // drawRect's outline reaches one pixel past the given width and height, so the rectangle is
  // shrunk to keep the right and bottom lines visible.
  dc->drawRect(rect().adjusted(0, 0, -1, -1));
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  dc->setFont(font);
  dc->setPen(QColor(0x33, 0x33, 0x33));
  dc->drawText(QRect(30, 52, width() - 60, height() - 52 - 60), Qt::AlignVCenter | Qt::TextWordWrap,
               m_strText);
  // Drawn last, since the fills above would cover the buttons and the caption.
  DrawControls(dc);
}
