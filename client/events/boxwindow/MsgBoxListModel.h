#pragma once
// The rows of a message-box item list: waiting conversations and requests (MsgBoxEntry),
// group verification records (VerifyMessage), notices (NoticeRow) or the tray pop-up's
// pending notices (PendingNotice, the row text as title), one row each, read by
// the list's delegate. SetRows takes a new list of rows and touches only what changed: rows
// that differ are reported changed, surplus rows at the end removed, missing rows appended.
// UI thread.

#include <QAbstractListModel>

#include <variant>
#include <vector>

#include "MsgBoxEntry.h"
#include "NoticeRow.h"
#include "PendingNotice.h"
#include "VerifyMessage.h"

using MsgBoxListRow = std::variant<MsgBoxEntry, VerifyMessage, NoticeRow, PendingNotice>;

// Whether two rows show the same.
bool SameRow(const MsgBoxListRow& a, const MsgBoxListRow& b);

class CMsgBoxListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The row's record; valid rows only.
  const MsgBoxListRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
  int Count() const { return static_cast<int>(m_rows.size()); }
  // Replaces the rows; the number of rows changed, inserted or removed.
  int SetRows(std::vector<MsgBoxListRow> rows);
  // The first row whose entry id (MsgBoxEntry rows) is the id; -1 when none.
  int FindEntryRow(std::int32_t entryId) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  // DisplayRole: the row's main text (entries: the name; records: their wording, a friend
  // message's as the friend dialog words it; notices and pending notices: the title). ToolTipRole, entries only: the whole
  // name and the full time, which the row may show cut and short.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<MsgBoxListRow> m_rows;
};
