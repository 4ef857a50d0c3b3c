/*
 * Keeps the rows as variants and turns each new list into the smallest set of signals a comparison
 * by position can give. SetRows first cuts the surplus, then compares the common part, then
 * appends, so that the stored rows and the signals agree at each step. SameRow decides what counts
 * as changed, and data supplies the texts for display and tooltip.
 */
#include "MsgBoxListModel.h"

#include "ContactDlgTypes.h"
#include "GroupCheckRecords.h"
#include "TimeTexts.h"

namespace {

// A field missing from this comparison would let its changes go unnoticed: SetRows would keep the
// old row and report nothing. A new member of MsgBoxEntry therefore belongs here too; the same
// goes for SameRecord and VerifyMessage.
bool SameEntry(const MsgBoxEntry& a, const MsgBoxEntry& b) {
  return a.id == b.id && a.peerId == b.peerId && a.avatarIndex == b.avatarIndex &&
         a.count == b.count && a.type == b.type && a.creatorId == b.creatorId &&
         a.chatId == b.chatId && a.lastTime == b.lastTime && a.name == b.name &&
         a.subject == b.subject && a.members == b.members && a.body == b.body;
}

bool SameRecord(const VerifyMessage& a, const VerifyMessage& b) {
  return a.id == b.id && a.type == b.type && a.groupsid == b.groupsid && a.partner == b.partner &&
         a.opid == b.opid && a.reqid == b.reqid && a.logtime == b.logtime && a.remark == b.remark &&
         a.groupname == b.groupname && a.opname == b.opname;
}

}  // namespace

bool SameRow(const MsgBoxListRow& a, const MsgBoxListRow& b) {
  // Must come first: once both hold the same alternative, the std::get calls below cannot throw.
  if (a.index() != b.index()) return false;
  if (const auto* entry = std::get_if<MsgBoxEntry>(&a))
    return SameEntry(*entry, std::get<MsgBoxEntry>(b));
  if (const auto* record = std::get_if<VerifyMessage>(&a))
    return SameRecord(*record, std::get<VerifyMessage>(b));
  if (const auto* notice = std::get_if<NoticeRow>(&a)) return *notice == std::get<NoticeRow>(b);
  return std::get<PendingNotice>(a) == std::get<PendingNotice>(b);
}

// Compares position by position and does not look for moved rows. Going from A, B, C to X, A, B,
// C, all different, counts three changed rows and one inserted, so the result is 4.
int CMsgBoxListModel::SetRows(std::vector<MsgBoxListRow> rows) {
  int touched = 0;
  const int had = Count();
  const int wanted = static_cast<int>(rows.size());
  if (wanted < had) {
    beginRemoveRows({}, wanted, had - 1);
    m_rows.resize(rows.size());
    endRemoveRows();
    touched += had - wanted;
  }
  // Runs of changed rows are reported together.
  int first = -1;
  for (int i = 0; i < std::min(had, wanted); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const bool changed = !SameRow(m_rows[at], rows[at]);
    if (changed) {
      m_rows[at] = std::move(rows[at]);
      ++touched;
      if (first < 0) first = i;
    }
    // A run ends at the first unchanged row or at the end of the common part. If rows 1 and 2 of 0
    // to 3 differ, the signal goes out at i = 3 with last = 2; if row 3 differs as well, it goes
    // out at i = 3 with last = 3.
    if ((!changed || i == std::min(had, wanted) - 1) && first >= 0) {
      const int last = changed ? i : i - 1;
      emit dataChanged(index(first), index(last));
      first = -1;
    }
  }
  if (wanted > had) {
    beginInsertRows({}, had, wanted - 1);
    for (int i = had; i < wanted; ++i)
      m_rows.push_back(std::move(rows[static_cast<std::size_t>(i)]));
    endInsertRows();
    touched += wanted - had;
  }
  return touched;
}

int CMsgBoxListModel::FindEntryRow(std::int32_t entryId) const {
  for (int i = 0; i < Count(); ++i) {
    const auto* entry = std::get_if<MsgBoxEntry>(&Row(i));
    if (entry && entry->id == entryId) return i;
  }
  return -1;
}

int CMsgBoxListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : Count();
}

QVariant CMsgBoxListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const MsgBoxListRow& row = Row(index.row());
  if (role == Qt::ToolTipRole) {
    const auto* entry = std::get_if<MsgBoxEntry>(&row);
    if (!entry) return {};
    return entry->name + u'\n' + FormatMessageTime(0, entry->lastTime);
  }
  if (role != Qt::DisplayRole) return {};
  if (const auto* entry = std::get_if<MsgBoxEntry>(&row)) return entry->name;
  if (const auto* record = std::get_if<VerifyMessage>(&row)) {
    // A friend verification message is worded as the friend dialog words it.
    if (record->type < CGroupCheckRecords::kInvitation)
      return FriendResultText(record->type, record->partner, QString());
    return CGroupCheckRecords::FormatCheckMessage(record->opname, record->groupname, record->type,
                                                  record->remark);
  }
  if (const auto* notice = std::get_if<NoticeRow>(&row)) return notice->title;
  // The only alternative left after the three tests, so this std::get cannot throw.
  return std::get<PendingNotice>(row).title;
}
