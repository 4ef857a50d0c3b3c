/*
 * Queues a heap-held title and text for HWND{}, the main window.
 */
#include "TipMessage.h"

#include "PostQueue.h"

void PostTip(const QString& text) {
  PostToWindow(HWND{}, kMsgShowTip, 0,
               std::make_unique<TipText>(TipText{QStringLiteral("提示"), text}));
}
