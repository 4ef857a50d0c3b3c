#pragma once
// The hot-key text of a key pressed in a key box: the modifiers held at that moment joined by
// "+" in the order Ctrl, Shift, Alt, then the key's name, a capital letter or F1 to F12. A
// letter needs at least one modifier, all three modifiers together give nothing, and any
// other key (a modifier itself, a digit, an arrow) gives nothing: the box is then empty.

#include <QString>
#include <Qt>

QString CaptureHotKeyText(int qtKey, Qt::KeyboardModifiers modifiers);
