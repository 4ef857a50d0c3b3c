#pragma once
// The items of the verification list: one copy of each verification record, in the records'
// order. A refresh makes the list show exactly the current records: surplus items leave from
// the top, missing ones are appended, and every copy is overwritten; rows whose copy changed
// are reported. UI thread.

#include <QAbstractListModel>

#include <vector>

#include "VerifyMessage.h"

class GroupCheckListModel final : public QAbstractListModel {
 public:
  enum Role { RecordRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  void Refresh(const std::vector<VerifyMessage>& records);
  const VerifyMessage& Item(int row) const { return m_items.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<VerifyMessage> m_items;
};
