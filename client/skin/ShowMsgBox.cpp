/*
 * Builds a message box from plain arguments, runs it modally and returns DoModal's result as an
 * int. The two public functions differ only in whether an ActiveModalScope surrounds the run.
 */
#include "ShowMsgBox.h"

#include <optional>

#include "ActiveModalScope.h"
#include "MsgBoxDlg.h"

namespace {

int RunMsgBox(bool active, QWidget* parent, const QString& text, int icon, const QString& caption,
              int defaultFirst, int buttons, int layout) {
  CMsgBoxDlg box(parent, text, caption, buttons, defaultFirst != 0);
  box.m_nIcon = icon;
  // The hundreds carry a flag: layout 102 switches automatic sizing off and leaves layout 2.
  if (layout >= 100) {
    box.m_bAutoSize = false;
    layout -= 100;
  }
  box.m_nLayout = layout;
  // Declared after the box, the scope ends before the box it points to is destroyed.
  std::optional<ActiveModalScope> scope;
  if (active) scope.emplace(&box);
  return static_cast<int>(box.DoModal());
}

}  // namespace

int ShowMsgBox(QWidget* parent, const QString& text, int icon, const QString& caption,
               int defaultFirst, int buttons, int layout) {
  return RunMsgBox(false, parent, text, icon, caption, defaultFirst, buttons, layout);
}

int ShowActiveMsgBox(QWidget* parent, const QString& text, int icon, const QString& caption,
                     int defaultFirst, int buttons, int layout) {
  return RunMsgBox(true, parent, text, icon, caption, defaultFirst, buttons, layout);
}
