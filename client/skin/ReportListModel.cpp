/*
 * Keeps a flat table in a vector of rows and tells the attached views about each change.
 * Structural changes happen between the matching begin and end calls, which Qt needs to keep its
 * indexes right. Rows may hold fewer texts than there are columns, and a missing text reads as
 * empty. Text, item data and picture sit in one Row, so they move together when rows are sorted,
 * inserted or removed.
 */
#include "ReportListModel.h"

#include <algorithm>
#include <numeric>

int CReportListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CReportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CReportListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ValidRow(index.row())) return QVariant();
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return row.texts.value(index.column());
  if (role == Qt::DecorationRole && index.column() == 1 && !row.picture.isNull())
    return row.picture;
  return QVariant();
}

QVariant CReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headings.value(section);
  return QVariant();
}

// Orders the rows once; rows added or changed later are not sorted in. The comparison is by
// character code, so "10" comes before "9".
void CReportListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= m_headings.size() || m_rows.size() < 2) return;
  std::vector<int> sortedRows(m_rows.size());
  std::iota(sortedRows.begin(), sortedRows.end(), 0);
  const auto text = [&](int row) -> const QString& {
    static const QString empty;
    const QStringList& texts = m_rows[static_cast<std::size_t>(row)].texts;
    return column < texts.size() ? texts[column] : empty;
  };
  // Descending flips the comparison instead of reversing the result, so equal texts keep their
  // order both ways.
  std::stable_sort(sortedRows.begin(), sortedRows.end(), [&](int a, int b) {
    const int c = text(a).compare(text(b));
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
  });
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // sortedRows maps new to old and newRowOf old to new: for "c", "a", "b" ascending they are {1,
  // 2, 0} and {2, 0, 1}.
  std::vector<int> newRowOf(m_rows.size());
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  for (std::size_t i = 0; i < sortedRows.size(); ++i) {
    newRowOf[static_cast<std::size_t>(sortedRows[i])] = static_cast<int>(i);
    sorted.push_back(std::move(m_rows[static_cast<std::size_t>(sortedRows[i])]));
  }
  m_rows = std::move(sorted);
  // Persistent indexes, such as a view's selection, are moved to the new rows so that they follow
  // their content.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CReportListModel::InsertColumn(int index, const QString& heading) {
  const int at = std::clamp(index, 0, static_cast<int>(m_headings.size()));
  beginInsertColumns(QModelIndex(), at, at);
  m_headings.insert(at, heading);
  for (Row& row : m_rows) {
    // Shorter rows need no gap: inserting at 1 turns {a, b} into {a, "", b}, while inserting at 2
    // leaves it as it is.
    if (at < row.texts.size()) row.texts.insert(at, QString());
  }
  endInsertColumns();
  return at;
}

int CReportListModel::InsertRow(int index, const QString& text) {
  const int at = std::clamp(index, 0, static_cast<int>(m_rows.size()));
  beginInsertRows(QModelIndex(), at, at);
  Row row;
  row.texts.append(text);
  m_rows.insert(m_rows.begin() + at, std::move(row));
  endInsertRows();
  return at;
}

bool CReportListModel::SetText(int row, int column, const QString& text) {
  if (!ValidRow(row) || column < 0 || column >= m_headings.size()) return false;
  QStringList& texts = m_rows[static_cast<std::size_t>(row)].texts;
  // Pads up to the column: a row with one text set at column 3 grows to four.
  while (texts.size() <= column)
    texts.append(QString());
  texts[column] = text;
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
  return true;
}

QString CReportListModel::Text(int row, int column) const {
  return ValidRow(row) ? m_rows[static_cast<std::size_t>(row)].texts.value(column) : QString();
}

// No signal is sent, because data() does not expose this value.
bool CReportListModel::SetItemData(int row, std::uintptr_t data) {
  if (!ValidRow(row)) return false;
  m_rows[static_cast<std::size_t>(row)].data = data;
  return true;
}

// A bad row gives 0, the same as a row whose data was never set.
std::uintptr_t CReportListModel::ItemData(int row) const {
  return ValidRow(row) ? m_rows[static_cast<std::size_t>(row)].data : 0;
}

// Needs a second column, where the picture shows. A null image removes the picture.
bool CReportListModel::SetPicture(int row, const QImage& picture) {
  if (!ValidRow(row) || m_headings.size() < 2) return false;
  m_rows[static_cast<std::size_t>(row)].picture = picture;
  const QModelIndex cell = index(row, 1);
  emit dataChanged(cell, cell, {Qt::DecorationRole});
  return true;
}

// Rows below move up by one, so removing several by index must go from the bottom up.
bool CReportListModel::RemoveRow(int row) {
  if (!ValidRow(row)) return false;
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
  return true;
}

// The headings stay.
void CReportListModel::Clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

// The new rows start without pictures, so these have to be set again afterwards.
void CReportListModel::ResetRows(std::vector<RowValues> rows) {
  beginResetModel();
  m_rows.clear();
  m_rows.reserve(rows.size());
  for (RowValues& values : rows) {
    Row row;
    row.texts = std::move(values.texts);
    row.data = values.data;
    m_rows.push_back(std::move(row));
  }
  endResetModel();
}
