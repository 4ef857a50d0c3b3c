#pragma once
// The rows of a report list: per row the texts of its columns, the owner's item data and an
// optional picture. A change signals only the rows it changes.

#include <QAbstractTableModel>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <vector>

class CReportListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Display: the cell text; decoration: the row's picture (column 1 only).
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Stable, by the column's text.
  void sort(int column, Qt::SortOrder order) override;

  // A column at the index (clamped to the end); returns its index.
  int InsertColumn(int index, const QString& heading);
  // A row at the index (clamped to the end) with the text of column 0; returns its index.
  int InsertRow(int index, const QString& text);
  bool SetText(int row, int column, const QString& text);
  QString Text(int row, int column) const;
  bool SetItemData(int row, std::uintptr_t data);
  std::uintptr_t ItemData(int row) const;
  bool SetPicture(int row, const QImage& picture);
  bool RemoveRow(int row);
  void Clear();
  // Replaces every row at once (one reset, however many rows): each row's texts and item data.
  struct RowValues {
    QStringList texts;
    std::uintptr_t data = 0;
  };
  void ResetRows(std::vector<RowValues> rows);

 private:
  struct Row {
    QStringList texts;  // as many as set, at most one per column
    std::uintptr_t data = 0;
    QImage picture;
  };
  bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }

  QStringList m_headings;
  std::vector<Row> m_rows;
};
