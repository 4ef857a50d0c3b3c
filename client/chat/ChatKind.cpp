/*
 * Derives a chat window's opening size, panel width and input limit from one distinction: visitor
 * or any other kind.
 */
#include "ChatKind.h"

namespace ChatSizes {

QSize OpeningSize(ChatKind kind) {
  return kind == ChatKind::Visitor ? QSize(739, 556) : QSize(639, 556);
}

int OpeningPanelWidth(ChatKind kind) {
  return kRightPanelWidth + (kind == ChatKind::Visitor ? kVisitorPanelExtra : 0);
}

int InputLimit(ChatKind kind) {
  return kind == ChatKind::Visitor ? 600 : 2048;
}

}  // namespace ChatSizes
