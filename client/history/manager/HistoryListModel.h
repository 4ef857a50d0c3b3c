#pragma once
// The message manager's record list: one row per history record (a conversation, a
// multi-person conversation, a file transfer or a broadcast) with its time, participants and
// subject; the records are the rows' own copies. UI thread.

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "HistoryRecords.h"

class HistoryListModel : public QAbstractTableModel {
 public:
  enum Column { kTimeColumn = 0, kNamesColumn = 1, kSummaryColumn = 2 };
  static constexpr int kColumnWidths[3] = {170, 152, 300};
  // Texts are cut to this many characters.
  static constexpr int kMaxText = 4000;

  explicit HistoryListModel(QObject* parent = nullptr);

  // byLastTime: the time column shows the record's last time (conversations), else its first
  // time (files, broadcasts).
  void SetRecords(std::vector<HistoryRecord> records, bool byLastTime);
  void Clear() { SetRecords({}, m_byLastTime); }
  void RemoveRecord(int row);
  // Changes a row's record in place (its last time after a page was read).
  void UpdateRecord(int row, const HistoryRecord& record);
  const HistoryRecord* Record(int row) const;
  int Count() const { return static_cast<int>(m_records.size()); }
  // The row of the record with that id; -1 when none.
  int FindRecord(std::int32_t id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // "2013年03月05日 08:09:10" in local time.
  static QString TimeText(std::int64_t time);
  // A conversation summary as the list shows it: a voice or video message only by its word.
  static QString ShownSummary(const QString& summary);

 private:
  std::vector<HistoryRecord> m_records;
  bool m_byLastTime = true;
};
