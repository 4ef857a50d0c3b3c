#include "MainInputFilter.h"

#include "InputMessage.h"

MainKeyAction ClassifyMainWindowKey(UINT message, int key, bool focusInSearchBox) {
  if (message != WM_KEYDOWN) return MainKeyAction::Pass;
  if (key == Qt::Key_F1) return MainKeyAction::OpenHelp;
  if (key == Qt::Key_Space && !focusInSearchBox) return MainKeyAction::Swallow;
  return MainKeyAction::Pass;
}

QRect SearchStripRect(int clientWidth) {
  return QRect(QPoint(1, 129), QPoint(clientWidth - 2, 157));
}
