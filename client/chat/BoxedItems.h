#pragma once
// What a conversation window replays of the items the message box kept for its conversation
// while it had no window: each item becomes the pending item (or the header and the body) the
// window writes when it is first made. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "MessageBoxCounts.h"
#include "PendingChatItem.h"

struct BoxedItemsFacts {
  bool oneToOne = true;
  std::int32_t peerId = 0;  // one-to-one: the sender of every item
  QString pictureFolder;    // the user's recvpic folder
  // A person's name as the conversation shows it.
  std::function<QString(std::int32_t)> nameOf;
};

// The pending items of the box's items, in order; each carries the item's time (seconds) in
// its second and third words.
std::vector<PendingChatItem> PendingItemsOfBox(const std::vector<MessageBoxWaitingItem>& items,
                                               const BoxedItemsFacts& facts);
