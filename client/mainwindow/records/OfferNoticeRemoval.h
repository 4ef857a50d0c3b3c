#pragma once
// Taking the notice of an answered offer out of the message box's lists: a refused file or
// folder offer takes its file item away, a refused voice invitation or remote-assistance offer
// the grey line "...向您发送语音邀请，请打开会话窗口进行操作。" from the inviter at the
// invitation's time. The entry of the item counts one waiting item fewer and takes the time;
// an entry whose last item it was goes. UI thread.

#include <cstdint>
#include <vector>

#include "MsgBoxEntry.h"
#include "MsgBoxItem.h"

struct OfferNoticeKey {
  bool fileOffer = true;
  std::int32_t fileId = 0;  // file offers
  // Invitations: the inviter and the invitation's time.
  std::int32_t senderId = 0;
  std::int64_t time = 0;
};

// True when an item was found and taken out.
bool RemoveOfferNotice(std::vector<MsgBoxEntry>& entries, std::vector<MsgBoxItem>& items,
                       const OfferNoticeKey& key, std::int64_t now);
