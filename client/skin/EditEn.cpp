/*
 * Hides the selection by colour while the edit lacks the focus, and turns mouse presses into
 * posted messages for the parent. The selection itself is kept, so it reappears when the focus
 * returns.
 */
#include "EditEn.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "SkinGlobals.h"
#include "Wnd.h"

CEditEn::CEditEn(QWidget* parent) : QLineEdit(parent) {
  ShowSelection(false);
}

void CEditEn::ShowSelection(bool shown) {
  QPalette colours = palette();
  // The highlight colours are read from the application's palette, because the edit's own may
  // already hold the transparent ones set here.
  const QPalette style = QApplication::palette(this);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Highlight,
                     shown ? style.color(group, QPalette::Highlight) : QColor(Qt::transparent));
    colours.setColor(group, QPalette::HighlightedText,
                     shown ? style.color(group, QPalette::HighlightedText)
                           : colours.color(group, QPalette::Text));
  }
  setPalette(colours);
}

void CEditEn::focusInEvent(QFocusEvent* event) {
  ShowSelection(true);
  QLineEdit::focusInEvent(event);
}

void CEditEn::focusOutEvent(QFocusEvent* event) {
  ShowSelection(false);
  QLineEdit::focusOutEvent(event);
}

void CEditEn::PostToParent(UINT message, WPARAM wParam) const {
  if (const auto* parent = dynamic_cast<const CWnd*>(parentWidget())) {
    ::PostMessage(parent->GetSafeHwnd(), message, wParam, 0);
  }
}

void CEditEn::mousePressEvent(QMouseEvent* event) {
  // The two modes exclude each other: a reported left press is still handled by the edit, while a
  // right press without reporting ends here.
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
