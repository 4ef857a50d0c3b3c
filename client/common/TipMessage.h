#pragma once
// The tip the main window shows in a small box (3100): a title and a text.

#include <QString>

#include "Msg.h"

struct TipText {
  QString title;
  QString text;
};

inline constexpr Msg<TipText> kMsgShowTip{WM_USER + 2076};  // 3100

// Queues a tip with the title "提示" for the main window (the one at delivery); thread-safe.
void PostTip(const QString& text);
