#include "GroupCheckListModel.h"

#include "ContactDlgTypes.h"
#include "GroupCheckRecords.h"

namespace {

bool SameCopy(const VerifyMessage& a, const VerifyMessage& b) {
  return a.id == b.id && a.type == b.type && a.groupsid == b.groupsid && a.partner == b.partner &&
         a.opid == b.opid && a.reqid == b.reqid && a.logtime == b.logtime &&
         a.remark == b.remark && a.groupsynopsis == b.groupsynopsis &&
         a.groupname == b.groupname && a.opname == b.opname;
}

}  // namespace

void GroupCheckListModel::Refresh(const std::vector<VerifyMessage>& records) {
  const int items = static_cast<int>(m_items.size());
  const int wanted = static_cast<int>(records.size());
  if (items > wanted) {
    beginRemoveRows({}, 0, items - wanted - 1);
    m_items.erase(m_items.begin(), m_items.begin() + (items - wanted));
    endRemoveRows();
  } else if (items < wanted) {
    beginInsertRows({}, items, wanted - 1);
    m_items.resize(records.size());
    endInsertRows();
  }
  for (int row = 0; row < wanted; ++row) {
    VerifyMessage& copy = m_items[static_cast<std::size_t>(row)];
    if (SameCopy(copy, records[static_cast<std::size_t>(row)])) continue;
    copy = records[static_cast<std::size_t>(row)];
    emit dataChanged(index(row), index(row));
  }
}

int GroupCheckListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant GroupCheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const VerifyMessage& item = m_items[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      // A friend verification message is worded as the friend dialog words it (its text
      // goes on the detail line).
      if (item.type < CGroupCheckRecords::kInvitation)
        return FriendResultText(item.type, item.partner, QString());
      return CGroupCheckRecords::FormatCheckMessage(item.opname, item.groupname, item.type,
                                                    item.remark);
    case RecordRole:
      return item.id;
    default:
      return {};
  }
}
