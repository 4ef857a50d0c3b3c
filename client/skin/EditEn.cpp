#include "EditEn.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "SkinGlobals.h"
#include "Wnd.h"

CEditEn::CEditEn(QWidget* parent) : QLineEdit(parent) {}

void CEditEn::PostToParent(UINT message, WPARAM wParam) const {
  if (const auto* parent = dynamic_cast<const CWnd*>(parentWidget())) {
    ::PostMessage(parent->GetSafeHwnd(), message, wParam, 0);
  }
}

void CEditEn::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_bReportClicks) PostToParent(WM_CLOSE_POPUPS, 1);
  if (event->button() == Qt::RightButton && !m_bReportClicks) {
    PostToParent(WM_CLOSE_POPUPS, 0);
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void CEditEn::contextMenuEvent(QContextMenuEvent* event) {
  if (m_bReportClicks) {
    QLineEdit::contextMenuEvent(event);
  } else {
    event->accept();
  }
}
