/*
 * Keeps the active modal dialog in one static guarded pointer; each scope saves the previous value
 * and its destructor puts it back, so nested scopes must end innermost first.
 */
#include "ActiveModalScope.h"

namespace {

QPointer<QWidget>& TheActiveModalDlg() {
  static QPointer<QWidget> dialog;
  return dialog;
}

}  // namespace

QWidget* ActiveModalDialog() {
  return TheActiveModalDlg().data();
}

void ClearActiveModalDialog() {
  TheActiveModalDlg().clear();
}

QWidget* NoticeParent(QWidget* fallback) {
  QWidget* dialog = ActiveModalDialog();
  return dialog ? dialog : fallback;
}

ActiveModalScope::ActiveModalScope(QWidget* dialog) : m_previous(TheActiveModalDlg()) {
  TheActiveModalDlg() = dialog;
}

ActiveModalScope::~ActiveModalScope() {
  TheActiveModalDlg() = m_previous;
}
