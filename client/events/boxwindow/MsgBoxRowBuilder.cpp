/*
 * Converts stored entries and verification requests into rows for the list model, both newest
 * first. The inputs are left untouched: rows are copies, in which missing names and avatar indexes
 * are filled in through the MsgBoxNaming callbacks.
 */
#include "MsgBoxRowBuilder.h"

#include <algorithm>

// Of the callbacks only conversationTitle may be left empty; the others are called without a test,
// and calling an empty std::function throws.
std::vector<MsgBoxListRow> RecentRows(const std::vector<MsgBoxEntry>& entries,
                                      const MsgBoxNaming& naming) {
  // Sorting pointers avoids moving whole entries about; each entry is copied once, when its row is
  // made.
  std::vector<const MsgBoxEntry*> sorted;
  sorted.reserve(entries.size());
  for (const MsgBoxEntry& entry : entries)
    sorted.push_back(&entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const MsgBoxEntry* a, const MsgBoxEntry* b) {
    return a->lastTime > b->lastTime;
  });
  std::vector<MsgBoxListRow> rows;
  rows.reserve(sorted.size());
  for (const MsgBoxEntry* source : sorted) {
    MsgBoxEntry row = *source;
    // Tested before the type, so an entry from the user's own id becomes a system notice whatever
    // its type.
    if (row.peerId == naming.ownId) {
      row.name = QString::fromUtf16(row.body.isEmpty() ? kOwnSendingRefused : kOwnBroadcastFailed);
    } else if (row.type == 2 && row.creatorId == 0 && row.chatId != 0) {
      row.name = naming.groupName(row.chatId);
      if (row.name.isEmpty()) row.name = QStringLiteral("群号：%1").arg(row.chatId);
    } else {
      if (row.type == 2 && row.creatorId != 0 && naming.conversationTitle)
        row.name = naming.conversationTitle(row.creatorId, row.chatId);
      // A name the entry already carries is kept; the sender's name only fills an empty one,
      // including an empty conversation title.
      if (row.name.isEmpty()) row.name = naming.displayName(row.peerId);
    }
    if (row.avatarIndex == -1) row.avatarIndex = naming.avatarIndex(row.peerId);
    rows.emplace_back(std::move(row));
  }
  return rows;
}

std::vector<VerifyMessage> SortedRequests(const std::vector<VerifyMessage>& records) {
  std::vector<VerifyMessage> sorted = records;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const VerifyMessage& a, const VerifyMessage& b) { return a.logtime > b.logtime; });
  return sorted;
}

std::vector<MsgBoxListRow> RequestRows(const std::vector<VerifyMessage>& records,
                                       const MsgBoxNaming& naming) {
  std::vector<MsgBoxListRow> rows;
  const std::vector<VerifyMessage> sorted = SortedRequests(records);
  rows.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const VerifyMessage& request = sorted[i];
    MsgBoxEntry row;
    // The id is a position in the order of SortedRequests, not an id of the record. It leads back
    // to the right request only while the same records are sorted again.
    row.id = static_cast<std::int32_t>(i);
    row.peerId = request.partner;
    row.avatarIndex = naming.avatarIndex(request.partner);
    row.name = naming.displayName(request.partner);
    row.count = 1;
    row.type = request.type;
    row.creatorId = request.groupsid;
    row.chatId = 0;
    row.lastTime = request.logtime;
    row.subject = request.remark;
    rows.emplace_back(std::move(row));
  }
  return rows;
}
