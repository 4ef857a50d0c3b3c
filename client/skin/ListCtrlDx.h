#pragma once
// The owner-drawn report list: rows of texts in columns under a skinned header, painted cell
// by cell with a fixed font, per-column and per-cell colour records, an optional grid line
// and an optional picture in the second column.
//
// The rows live in a model; the list paints only the rows on screen and every row has the
// same height, so a list of a hundred thousand rows scrolls and sorts as fast as a short
// one. Rows are addressed by their index; item data is the owner's value per row.

#include <QTreeView>

#include <cstdint>
#include <vector>

#include "HeaderCtrlCl.h"
#include "ReportListModel.h"
#include "ReportListRules.h"
#include "RoleColours.h"

enum class ReportColourKind { ColumnBackground, CellBackground, ColumnText, CellText };

class CListCtrlDx : public QTreeView {
 public:
  explicit CListCtrlDx(QWidget* parent = nullptr);

  CHeaderCtrlCl& Header() { return *m_pHeader; }
  const CHeaderCtrlCl& Header() const { return *m_pHeader; }
  CReportListModel& Model() { return *m_pModel; }

  // Appends the heading to the header's texts (left aligned, code "0") and inserts a column
  // of that width at the index; returns the column's index.
  int AddColumn(const QString& heading, int index, int width);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);

  // A row at the index (the end when beyond it) with the text of column 0; returns its index.
  int InsertItem(int row, const QString& text);
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool SetItemData(int row, std::uintptr_t data);
  std::uintptr_t GetItemData(int row) const;
  // The 20 x 20 picture of the row's second column in the picture mode.
  bool SetItemPicture(int row, const QImage& picture);
  bool DeleteItem(int row);
  void DeleteAllItems();
  int GetItemCount() const;

  // Selected rows in ascending order; the first of them or -1.
  std::vector<int> GetSelectedRows() const;
  int GetSelectedCount() const;
  int GetFirstSelected() const;
  void SetItemSelected(int row, bool selected);
  void SetSingleSelection(bool single);
  void EnsureVisible(int row);
  // Sorts the rows by the column's text and shows the sort image in the header.
  void SortItems(int column, bool ascending);

  // Row height in pixels; 0 takes the font's.
  void SetRowHeight(int pixels);
  int RowHeight() const;
  // Gives column n what the other columns leave of the width, every column keeping the
  // minimum of the header's limits; nothing when count differs from the number of limits.
  void FitColumnToWidth(int count, int n);

  // A colour record; the row counts only for cell records. The first matching record of a
  // kind wins.
  void AddColourRecord(ReportColourKind kind, int row, int column, COLORREF colour);

  ReportCellMode m_nCellMode = ReportCellMode::Text;
  bool m_bGridLines = false;
  COLORREF m_clrSelected = SelectedRowColour();
  COLORREF m_clrText = 0;
  int m_nFontHeight = 12;
  bool m_bArrowKeyBlock = true;  // Left and Right do nothing
  // Shown in the middle of the list, in the secondary grey, while it holds no row.
  QString m_strEmptyText;

  // What the delegate paints a cell from.
  ReportCellColours CellColours(int row, int column, bool selected) const;
  QFont CellFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) override;

 private:
  CReportListModel* m_pModel;  // owned by the list
  CHeaderCtrlCl* m_pHeader;    // owned by the list
  int m_nRowHeight = 0;
  std::vector<ColumnColor> m_columnBackgrounds;
  std::vector<ColumnColor> m_cellBackgrounds;
  std::vector<ColumnColor> m_columnTexts;
  std::vector<ColumnColor> m_cellTexts;
};
