/*
 * Gives a replayed notice its look; only header notices ignore `item.colour`.
 */
#include "PendingChatItem.h"

NoticeLook PendingNoticeLook(const PendingChatItem& item) {
  if (item.kind == PendingChatItem::kHeaderNotice) return {RGB(0, 110, 252), 200};
  return {item.colour, 180};
}
