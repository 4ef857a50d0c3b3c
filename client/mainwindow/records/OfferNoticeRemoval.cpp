/*
 * Finds the first item that matches the key, erases it, then adjusts or erases the entry that the
 * item names by id.
 */
#include "OfferNoticeRemoval.h"

#include <algorithm>

#include <QStringLiteral>

namespace {

constexpr std::int32_t kNoticeLine = 0;
constexpr std::int32_t kFileOffer = 2;
constexpr std::int32_t kFolderOffer = 3;

// A file offer is matched by file id and item type alone, an invitation by sender, exact time and
// wording.
bool Matches(const MsgBoxItem& item, const OfferNoticeKey& key) {
  if (key.fileOffer) {
    return item.fileId == key.fileId &&
           (item.itemType == kFileOffer || item.itemType == kFolderOffer);
  }
  return item.itemType == kNoticeLine && item.senderId == key.senderId && item.time == key.time &&
         item.content.contains(QStringLiteral("向您发送语音邀请，请打开会话窗口进行操作。"));
}

}  // namespace

bool RemoveOfferNotice(std::vector<MsgBoxEntry>& entries, std::vector<MsgBoxItem>& items,
                       const OfferNoticeKey& key, std::int64_t now) {
  const auto item = std::find_if(items.begin(), items.end(),
                                 [&](const MsgBoxItem& each) { return Matches(each, key); });
  if (item == items.end()) return false;
  // Copied out first, because the erase invalidates the iterator.
  const std::int32_t entryId = item->entryId;
  items.erase(item);
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const MsgBoxEntry& each) { return each.id == entryId; });
  if (entry == entries.end()) return true;
  // A count of 3 becomes 2 with the new time; a count of 1 or less removes the entry.
  if (entry->count <= 1) {
    entries.erase(entry);
  } else {
    --entry->count;
    entry->lastTime = now;
  }
  return true;
}
