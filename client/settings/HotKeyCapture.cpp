/*
 * Turns a pressed key into hot-key text by naming the key, turning away modifier sets that are not
 * allowed and putting the rest in front.
 */
#include "HotKeyCapture.h"

QString CaptureHotKeyText(int qtKey, Qt::KeyboardModifiers modifiers) {
  QString name;
  const bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
  if (letter) {
    name = QChar(u'A' + (qtKey - Qt::Key_A));
  } else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
    // Qt numbers the function keys consecutively: Key_F5 gives 4 + 1, so "F5".
    name = QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
  } else {
    return {};
  }
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  if (ctrl && shift && alt) return {};
  // Without modifiers F5 stays "F5", while K gives an empty text.
  if (!ctrl && !shift && !alt) return letter ? QString() : name;
  QString text;
  if (ctrl) text += QStringLiteral("Ctrl+");
  if (shift) text += QStringLiteral("Shift+");
  if (alt) text += QStringLiteral("Alt+");
  return text + name;
}
