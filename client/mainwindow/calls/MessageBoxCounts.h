#pragma once
// What the message box holds of a conversation, as a conversation window asks: its history
// page counts the messages and the file offers waiting there, which the box shows itself, so
// that the page leaves out as many stored rows; a window made for the conversation takes what
// waited in the box and replays it, and the conversation leaves the box. The message box
// registers its side at start-up (UpwardCalls.h); until then nothing waits. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "UpwardCalls.h"

struct MessageBoxWaiting {
  int messages = 0;
  int files = 0;
};

// One item of a conversation that waited in the box.
struct MessageBoxWaitingItem {
  // 0 grey notice line, 1 message, 2 file offer, 3 folder offer, 4 notice line in the orange
  // style, 5 automatic reply.
  std::int32_t type = 0;
  // File and folder offers: the offer's last event (1 waiting, 2 refused by the user, 3 not
  // answered, 4 cancelled, 5 offline file waiting, 6 offline file not answered, 7 changed to
  // an offline file); other items: their content type.
  std::int32_t subKind = 0;
  std::int32_t senderId = 0;
  std::int64_t time = 0;
  QString content;
  QString style;
  QString fileName;
};

class MessageBoxCounts : public UpwardCalls<MessageBoxCounts> {
 public:
  // One-to-one: chat id 0 and the peer as key; multi-person: the chat id and the creator.
  virtual MessageBoxWaiting CountWaiting(std::int32_t /*chatId*/, std::int32_t /*key*/) {
    return {};
  }
  // The items of the conversation's entry in arrival order (type 1: the peer, second 0; type 2:
  // the creator, 0 for a public group, and the chat or group id); a one-to-one conversation's
  // offers still waiting for an answer stay out, since its window lists them. The entry and
  // all its items leave the box.
  virtual std::vector<MessageBoxWaitingItem> TakeWaitingItems(std::int32_t /*type*/,
                                                              std::int32_t /*first*/,
                                                              std::int32_t /*second*/) {
    return {};
  }
};
