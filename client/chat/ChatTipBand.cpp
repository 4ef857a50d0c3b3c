/*
 * Opens and closes a tip band through the window's callbacks, creating the tip on first use.
 */
#include "ChatTipBand.h"

#include "NoSharkDlg.h"

ChatTipBand::ChatTipBand(CWnd& window, std::function<void()> relayout, std::function<QRect()> place)
    : m_window(window), m_relayout(std::move(relayout)), m_place(std::move(place)) {}

void ChatTipBand::Show(const QString& text) {
  if (!m_tip) {
    m_tip = new CNoSharkDlg(&m_window);
    m_tip->CreateHidden();
  }
  m_open = true;
  // The layout reads the open state and must run before m_place() is asked for the band's
  // rectangle.
  m_relayout();
  m_tip->ShowTip(text, m_place());
}

void ChatTipBand::Hidden() {
  m_open = false;
  m_relayout();
}
