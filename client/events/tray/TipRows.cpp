/*
 * Turns the pending notices into the pop-up's rows: TipRows sorts them and TipRowText chooses the
 * words that replace the title in the copy. The notices passed in are left unchanged.
 */
#include "TipRows.h"

#include <algorithm>

QString TipRowText(const PendingNotice& notice, const MsgBoxNaming& naming) {
  // This test stands first, so a notice from the user's own id keeps its title whatever its kind.
  if (notice.senderId == naming.ownId) return notice.title;
  if (notice.kind == 4) return QString::fromUtf16(kFriendVerifyKey);
  if (notice.kind >= 11 && notice.kind <= 14) return QString::fromUtf16(kGroupVerifyKey);
  if (notice.kind == 1 && notice.key == kBindingReminderKey)
    return QString::fromUtf16(kBindingReminderKey);
  if (notice.kind == 2 && notice.creatorId == 0 && notice.chatId != 0) {
    const QString group = naming.groupName(notice.chatId);
    // A group without a stored name falls through to the sender's display name.
    if (!group.isEmpty()) return group;
  }
  return naming.displayName(notice.senderId);
}

std::vector<PendingNotice> TipRows(const std::deque<PendingNotice>& notices,
                                   const MsgBoxNaming& naming) {
  // Pointers are sorted instead of notices, so a notice is copied once, straight into its final
  // place.
  std::vector<const PendingNotice*> sorted;
  sorted.reserve(notices.size());
  for (const PendingNotice& notice : notices)
    sorted.push_back(&notice);
  // The whole 64-bit time compares as one signed number: its higher half signed, its lower
  // half unsigned.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PendingNotice* a, const PendingNotice* b) { return a->time > b->time; });
  std::vector<PendingNotice> rows;
  rows.reserve(sorted.size());
  for (const PendingNotice* notice : sorted) {
    rows.push_back(*notice);
    rows.back().title = TipRowText(*notice, naming);
  }
  return rows;
}
