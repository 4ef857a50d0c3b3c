#pragma once
// The message manager's record list: the table of the selected category's records, its
// selection, and the records an action over "the selected rows, else all" takes. The window
// owns it, fills it and lays its view out; the view is a child of the window's widget. It
// tells the window through its Listener of a changed selection, a click, a double click and
// where its menu was asked for. UI thread.

#include <QPoint>

#include <vector>

#include "HistoryListModel.h"

class QTableView;
class QWidget;

class HistoryRecordList {
 public:
  class Listener {
   public:
    virtual void OnRowsSelected() = 0;
    virtual void OnRowClicked() = 0;
    virtual void OnRowDoubleClicked() = 0;
    // The menu asked for at that global point.
    virtual void OnListMenu(QPoint globalPos) = 0;

   protected:
    ~Listener() = default;
  };

  HistoryRecordList(QWidget* parent, Listener& listener);

  QTableView& View() { return *m_view; }
  HistoryListModel& Model() { return m_model; }
  const HistoryListModel& Model() const { return m_model; }

  // The selected rows, ascending.
  std::vector<int> SelectedRows() const;
  // Selects the rows (the first one current); none clears the selection.
  void SelectRows(const std::vector<int>& rows);
  // The first selected row's record; nothing when none is selected.
  const HistoryRecord* SelectedRecord() const;
  // The selected rows' records, or all rows' when none is selected.
  std::vector<HistoryRecord> SelectedOrAllRecords() const;
  // Selects the row and brings it into view.
  void ShowRow(int row);

 private:
  HistoryListModel m_model;
  QTableView* m_view = nullptr;
};
