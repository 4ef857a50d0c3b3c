/*
 * Serves a vector of history records to Qt views as a flat table of three text columns. Changes to
 * the vector go through SetRecords, RemoveRecord and UpdateRecord, which pair each change with the
 * model signal that views rely on. Reads go through Record, whose pointer leads into the vector,
 * so it must not be kept across a call that replaces or removes records.
 */
#include "HistoryListModel.h"

#include <QDateTime>

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryListModel::SetRecords(std::vector<HistoryRecord> records, bool byLastTime) {
  beginResetModel();
  m_records = std::move(records);
  // The flag changes inside the reset, so views never read the new records with the old choice of
  // time.
  m_byLastTime = byLastTime;
  endResetModel();
}

void HistoryListModel::RemoveRecord(int row) {
  // This also absorbs the -1 that FindRecord returns for an unknown id.
  if (row < 0 || row >= Count()) return;
  beginRemoveRows({}, row, row);
  m_records.erase(m_records.begin() + row);
  endRemoveRows();
}

void HistoryListModel::UpdateRecord(int row, const HistoryRecord& record) {
  if (row < 0 || row >= Count()) return;
  m_records[static_cast<std::size_t>(row)] = record;
  emit dataChanged(index(row, 0), index(row, kSummaryColumn));
}

const HistoryRecord* HistoryListModel::Record(int row) const {
  return row >= 0 && row < Count() ? &m_records[static_cast<std::size_t>(row)] : nullptr;
}

int HistoryListModel::FindRecord(std::int32_t id) const {
  for (int row = 0; row < Count(); ++row)
    if (m_records[static_cast<std::size_t>(row)].id == id) return row;
  return -1;
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : Count();
}

int HistoryListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
  // An invalid index has row -1, for which Record returns null and the cell stays empty.
  const HistoryRecord* record = Record(index.row());
  if (!record || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  switch (index.column()) {
    case kTimeColumn:
      return TimeText(m_byLastTime ? record->lastTime : record->firstTime);
    case kNamesColumn:
      return record->names.left(kMaxText);
    case kSummaryColumn:
      // The summary is shortened to its word before the cut, so a marker beyond kMaxText
      // characters is still found.
      return ShownSummary(record->summary).left(kMaxText);
    default:
      return {};
  }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char16_t* const kTitles[] = {u"结束时间", u"参与者", u"主题"};
  return section >= 0 && section < 3 ? QString::fromUtf16(kTitles[section]) : QVariant();
}

QString HistoryListModel::TimeText(std::int64_t time) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
  return local.toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss"));
}

QString HistoryListModel::ShownSummary(const QString& summary) {
  if (summary.contains(u"语音消息[\\INSAUDIOID:")) return QStringLiteral("语音消息");
  if (summary.contains(u"视频消息[\\INSVIDEOID:")) return QStringLiteral("视频消息");
  return summary;
}
