#include "ShowMsgBox.h"

#include "MsgBoxDlg.h"

int ShowMsgBox(QWidget* parent, const QString& text, int icon, const QString& caption,
               int defaultFirst, int buttons, int layout) {
  CMsgBoxDlg box(parent, text, caption, buttons, defaultFirst != 0);
  box.m_nIcon = icon;
  if (layout >= 100) {
    box.m_bAutoSize = false;
    layout -= 100;
  }
  box.m_nLayout = layout;
  return static_cast<int>(box.DoModal());
}
