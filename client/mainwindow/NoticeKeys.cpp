/*
 * Once the elements decline a message, only presses of Return, keypad Enter and Escape are
 * swallowed; their releases return false.
 */
#include "NoticeKeys.h"

#include "SkinDialogBase.h"

bool RouteAndSwallowEnterEscape(CSkinDialogBase& dialog, const InputMessage& msg) {
  if (dialog.RouteInputToControls(msg)) return true;
  return msg.message == WM_KEYDOWN &&
         (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter || msg.key == Qt::Key_Escape);
}
