/*
 * Swaps a line edit's text between a grey hint and the user's input, driven by the box's own focus
 * events through an event filter, with one flag deciding text and colour.
 */
#include "contactviews/dialogs/SearchBoxHint.h"

#include <QEvent>
#include <QLineEdit>

#include "Colorref.h"
#include "TextColours.h"

SearchBoxHint::SearchBoxHint(QLineEdit& box, QString hint)
    : QObject(&box), m_box(box), m_strHint(std::move(hint)) {
  m_box.setText(m_strHint);
  ShowColours();
  m_box.installEventFilter(this);
}

bool SearchBoxHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_box) {
    if (event->type() == QEvent::FocusIn) OnSetFocus();
    if (event->type() == QEvent::FocusOut) OnKillFocus();
  }
  return QObject::eventFilter(watched, event);
}

void SearchBoxHint::OnSetFocus() {
  if (m_bTyping || m_box.text() != m_strHint) return;
  // The flag changes before the text, here and in OnKillFocus, so a textChanged listener asking
  // IsTyping already gets the new state.
  m_bTyping = true;
  m_box.clear();
  ShowColours();
}

void SearchBoxHint::OnKillFocus() {
  if (!m_box.text().trimmed().isEmpty()) return;
  m_bTyping = false;
  m_box.setText(m_strHint);
  ShowColours();
}

void SearchBoxHint::ShowColours() {
  QPalette palette = m_box.palette();
  palette.setColor(QPalette::Text, m_bTyping ? QColor(Qt::black) : ColorFromRef(kHintTextColor));
  m_box.setPalette(palette);
}
